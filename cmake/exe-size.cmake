# Prints the size of each exe against the kit's limit:
#   cmake -DEXES="a.exe;b.exe" -DLIMIT=bytes -P exe-size.cmake
# An exe over the limit gets a warning; the build goes on.
foreach(exe IN LISTS EXES)
  get_filename_component(name "${exe}" NAME)
  if(NOT EXISTS "${exe}")
    message(WARNING "${name}: not built")
    continue()
  endif()
  file(SIZE "${exe}" bytes)
  math(EXPR kb "(${bytes} + 1023) / 1024")
  math(EXPR limit_kb "${LIMIT} / 1024")
  if(bytes GREATER LIMIT)
    message(WARNING "${name}: ${bytes} bytes (${kb} KB), over the limit of ${limit_kb} KB")
  else()
    message(STATUS "${name}: ${bytes} bytes (${kb} KB, limit ${limit_kb} KB)")
  endif()
endforeach()
