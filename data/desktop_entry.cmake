# Writes the program's desktop entry from its template, with Exec and TryExec naming velotool
# in bindir by its absolute path, quoted and escaped as a desktop entry requires.
function(vt_write_desktop_entry template output bindir)
  set(VT_DESKTOP_TRYEXEC "${bindir}/velotool")
  # Inside the quotes " ` $ and backslash take a backslash; the key file then doubles every
  # backslash, and "%" is written "%%" so that it is no field code.
  string(REPLACE "\\" "\\\\" exec "${VT_DESKTOP_TRYEXEC}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(VT_DESKTOP_EXEC "\"${exec}\"")
  string(REPLACE "\\" "\\\\" VT_DESKTOP_TRYEXEC "${VT_DESKTOP_TRYEXEC}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
