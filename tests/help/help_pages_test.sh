#!/bin/bash
# The help's pages, read from their sources: each page is compiled (the
# CMake list and the project), in the contents and in index.html's list;
# every link names a page that is there; and the nav line at a page's foot
# leads to the pages before and after it in the contents. chmcmd only warns
# about a link it cannot follow, so the build alone would not tell.
set -u
help=${1:?usage: help_pages_test.sh HELP_SOURCE_DIR}
cd "$help" || exit 2
failed=0
fail() {
  echo "help: $*"
  failed=1
}

# The pages in the order of the contents.
mapfile -t contents < <(grep -oE 'name="Local" value="[^"]+"' toc.hhc | sed -E 's/.*value="([^"]+)"/\1/')

for page in *.html; do
  grep -qE "(^|[[:space:]])$page([[:space:]]|\)|$)" CMakeLists.txt || fail "$page is not in help_pages"
  grep -qxF "$page" tonarik.hhp || fail "$page is not in tonarik.hhp"
  printf '%s\n' "${contents[@]}" | grep -qxF "$page" || fail "$page is not in toc.hhc"
  [ "$page" = index.html ] || grep -qF "<li><a href=\"$page\">" index.html || fail "$page is not in index.html's list"
done

# Every link, in the pages, the contents and the index.
while IFS=: read -r file target; do
  [ -f "$target" ] || fail "$file links to $target, which is not there"
done < <(grep -oE 'href="[^"#:]+' *.html | sed 's/href="//'
         grep -oE 'name="Local" value="[^"]+"' toc.hhc index.hhk | sed -E 's/name="Local" value="([^"]+)"/\1/')

# The nav line: the page before in the contents, then the one after (the
# last leads back to the first).
count=${#contents[@]}
for ((i = 1; i < count; i++)); do
  page=${contents[i]}
  expected="${contents[i - 1]} ${contents[(i + 1) % count]}"
  nav=$(grep '<p class="nav">' "$page" | grep -oE 'href="[^"]+"' | sed -E 's/href="([^"]+)"/\1/' | tr '\n' ' ')
  [ "${nav% }" = "$expected" ] || fail "$page's nav line leads to ${nav% }, not $expected"
done

exit "$failed"
