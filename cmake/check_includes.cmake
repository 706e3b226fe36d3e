# Refuses an #include that climbs out of its folder ("../"): a layer reaches
# another only through the include folder of a library it links.
# Usage: cmake -DLIST=<file of paths> -DSTAMP=<stamp file> -P check_includes.cmake
file(STRINGS "${LIST}" sources)
set(bad "")
foreach(src IN LISTS sources)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND bad "\n  ${src}: ${line}")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "#include through \"../\" is refused; include by the layer's folder name:${bad}")
endif()
file(TOUCH "${STAMP}")
