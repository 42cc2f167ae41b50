# qor_program_version(<target> <a.b.c.d>)
# Gives one program a file version of its own: the version resource compiled as an object among
# the program's sources, which the linker takes instead of the layer's default archive.
function(qor_program_version target version)
  set(_obj ${target}_version_resource)
  add_library(${_obj} OBJECT ${CMAKE_SOURCE_DIR}/platform/win32/sysinfo/VersionResource.cpp)
  target_compile_definitions(${_obj} PRIVATE "QOR_FILE_VERSION=\"${version}\"")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${_obj}>)
endfunction()
