# nlohmann-json for the cross build: the header-only library of the build machine, seen
# through a folder that holds only its headers (the build machine's /usr/include must not
# reach the cross compiler).
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_tovix_json_headers ${CMAKE_BINARY_DIR}/cross-headers)
  file(COPY /usr/include/nlohmann DESTINATION ${_tovix_json_headers})
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${_tovix_json_headers})
endif()
set(nlohmann_json_FOUND TRUE)
