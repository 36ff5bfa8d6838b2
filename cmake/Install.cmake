# `cmake --install build --prefix DIR` gives a game that runs from DIR:
# DIR/bin/ovrilla finds its game folder DIR/share/ovrilla (rt::assets), with
# the art and sounds, the localisation data, the configuration and the fonts.
# Where OVRILLA_LIBS_AT_RUN_TIME is on, the program opens SDL2, SDL2_mixer and
# libcurl by name when it first needs them (libSDL2-2.0.so.0,
# libSDL2_mixer-2.0.so.0, libcurl.so.4), so they are not among its linked
# libraries: a package of the game names them as dependencies itself.
set(OVRILLA_SHARE share/ovrilla)
install(TARGETS ovrilla RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${OVRILLA_SHARE}/assets
        PATTERN "*.py" EXCLUDE PATTERN "generate" EXCLUDE PATTERN "README.md" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${OVRILLA_SHARE}/data)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/config/ DESTINATION ${OVRILLA_SHARE}/config PATTERN "README.md" EXCLUDE)
install(DIRECTORY ${OVRILLA_FONT_DIR}/ DESTINATION ${OVRILLA_SHARE}/fonts)
