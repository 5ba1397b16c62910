# Writes the desktop entry `target` from `source` for the program installed
# in `prefix`/`bindir`. Run at configure time for the build tree's copy and
# at install time for the installed one.
#
# A desktop entry quotes an Exec path that holds a reserved character; inside
# the quotes ", `, $ and \ take a backslash, and every backslash is then
# doubled once more, as in any string value of the entry.
set(exec "${prefix}/${bindir}/tonarik")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
set(TONARIK_DESKTOP_EXEC "${exec}")
configure_file("${source}" "${target}" @ONLY)
