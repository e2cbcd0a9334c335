# cmake -DFROM=<a native build's asset> -DTO=<the browser build's copy> -P native_asset.cmake
if(NOT EXISTS "${FROM}")
  message(FATAL_ERROR "${FROM} is missing: build the default preset first (it draws this asset on EGL), "
                      "or point KORVETH_NATIVE_ASSETS at a native build's assets folder")
endif()
get_filename_component(folder "${TO}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${FROM}" "${TO}" ONLY_IF_DIFFERENT)
