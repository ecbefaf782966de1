# The installed build, as `cmake --install` lays it out and Quillmere.zip carries it: the
# launcher with the runtime folder `_internal` beside it, which holds the assets and the
# marker of an installed build.
install(TARGETS Quillmere RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION _internal/assets)
set(_marcatore_installata ${CMAKE_BINARY_DIR}/pacchetto-marcatore/.quillmere-installata)
file(WRITE ${_marcatore_installata}
  "Quillmere ${QUILLMERE_VERSIONE_PUBBLICA} (build ${QUILLMERE_VERSIONE_LAB})\n")
install(FILES ${_marcatore_installata} DESTINATION _internal)
