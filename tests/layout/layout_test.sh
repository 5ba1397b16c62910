#!/bin/bash
# The direction of the folders, read from the sources and the CMake lists:
# the core uses no Qt, the core and the tool use nothing of the windows, and
# no two headers share a name (includes name a header by its name alone).
set -u
root=${1:?usage: layout_test.sh SOURCE_DIR}
cd "$root" || exit 2
failed=0
fail() {
  echo "layout: $*"
  failed=1
}

sources() { find "$@" \( -name '*.cpp' -o -name '*.h' \) -print; }

# A Qt header in the core or the tool.
while IFS= read -r hit; do
  fail "Qt in the plain C++ part: $hit"
done < <(sources core cli | xargs grep -nE '^\s*#\s*include\s*<Q[A-Za-z]*(/|>)' /dev/null)

# A header of the windows included by the core or the tool.
ui_headers=$(find ui -name '*.h' -printf '%f\n' | sort -u)
while IFS= read -r hit; do
  name=$(sed -E 's/.*#\s*include\s*"([^"]+)".*/\1/' <<<"$hit")
  if grep -qxF "${name##*/}" <<<"$ui_headers"; then fail "a header of the windows outside them: $hit"; fi
done < <(sources core cli | xargs grep -nE '^\s*#\s*include\s*"' /dev/null)

# The CMake lists say the same: no Qt target linked by the core, no windows'
# library linked by the core or the tool.
while IFS= read -r hit; do
  fail "Qt linked by the core: $hit"
done < <(find core -name CMakeLists.txt -print0 | xargs -0 grep -nE '\bQt[0-9]*::' /dev/null)
while IFS= read -r hit; do
  fail "the windows' library linked outside them: $hit"
done < <(find core cli -name CMakeLists.txt -print0 | xargs -0 grep -nE '\btonarik_ui' /dev/null)

# Two headers of one name: an include by the bare name would be ambiguous.
while IFS= read -r name; do
  fail "two headers named $name: $(find core ui cli -name "$name" | tr '\n' ' ')"
done < <(find core ui cli -name '*.h' -printf '%f\n' | sort | uniq -d)

exit "$failed"
