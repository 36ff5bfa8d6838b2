# Copies the faces the game uses into build/fonts and writes an app-local
# fontconfig file that knows only that folder.
set(OVRILLA_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${OVRILLA_FONT_DIR})
set(OVRILLA_FONT_FILES
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf
)
set(OVRILLA_CJK_COLLECTIONS
  /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
)

# The CJK collections are 40 MB, nearly all of the fonts, for a few dozen
# texts. "subset" cuts the Japanese, Korean and Simplified Chinese faces
# down to the game's own characters and each script's everyday set
# (tools/font-subset); "full" copies the collections whole; "platform"
# ships none and leaves CJK to the system's own fonts, as Android and iOS
# have them.
if(CMAKE_SYSTEM_NAME MATCHES "Android|iOS")
  set(OVRILLA_CJK_FONTS_DEFAULT platform)
else()
  set(OVRILLA_CJK_FONTS_DEFAULT subset)
endif()
set(OVRILLA_CJK_FONTS ${OVRILLA_CJK_FONTS_DEFAULT} CACHE STRING "CJK faces shipped: subset, full or platform")
set_property(CACHE OVRILLA_CJK_FONTS PROPERTY STRINGS subset full platform)
if(OVRILLA_CJK_FONTS STREQUAL "full")
  list(APPEND OVRILLA_FONT_FILES ${OVRILLA_CJK_COLLECTIONS})
else()
  foreach(f IN LISTS OVRILLA_CJK_COLLECTIONS)
    get_filename_component(name ${f} NAME)
    file(REMOVE ${OVRILLA_FONT_DIR}/${name})
  endforeach()
endif()

foreach(f IN LISTS OVRILLA_FONT_FILES)
  if(EXISTS ${f})
    file(COPY ${f} DESTINATION ${OVRILLA_FONT_DIR})
  else()
    message(WARNING "font ${f} is missing: run scripts/setup")
  endif()
endforeach()

if(OVRILLA_CJK_FONTS STREQUAL "subset")
  pkg_check_modules(HB_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
  add_executable(ovrilla-font-subset ${CMAKE_SOURCE_DIR}/tools/font-subset/font_subset.cpp)
  target_link_libraries(ovrilla-font-subset PRIVATE PkgConfig::HB_SUBSET)
  # Every text the game ships: the localisation files and the language
  # picker's own names of the languages.
  file(GLOB OVRILLA_SHIPPED_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt)
  list(APPEND OVRILLA_SHIPPED_TEXTS ${CMAKE_SOURCE_DIR}/src/localization/LanguageEngine.cpp
       ${CMAKE_SOURCE_DIR}/bench/bench_scene.h)
  set(OVRILLA_CJK_OUTPUTS)
  foreach(weight Regular Bold)
    # Face index in the collection, and the name of its everyday set.
    foreach(face "0;jp;JP" "1;kr;KR" "2;sc;SC")
      list(GET face 0 index)
      list(GET face 1 set)
      list(GET face 2 tag)
      set(out ${OVRILLA_FONT_DIR}/NotoSansCJK${tag}-${weight}.otf)
      set(common ${CMAKE_SOURCE_DIR}/tools/font-subset/common-${set}.txt)
      add_custom_command(OUTPUT ${out}
        COMMAND ovrilla-font-subset /usr/share/fonts/opentype/noto/NotoSansCJK-${weight}.ttc ${index} ${out}
                ${common} ${OVRILLA_SHIPPED_TEXTS}
        DEPENDS ovrilla-font-subset ${common} ${OVRILLA_SHIPPED_TEXTS}
        COMMENT "Cutting the ${tag} ${weight} CJK face down to the game's characters"
        VERBATIM)
      list(APPEND OVRILLA_CJK_OUTPUTS ${out})
    endforeach()
  endforeach()
  add_custom_target(ovrilla-fonts ALL DEPENDS ${OVRILLA_CJK_OUTPUTS})
  # A cut face no longer holds every character of its languages, so
  # fontconfig would stop ranking it first for them; it is given the
  # languages of the whole face back, so fonts are chosen as before.
  set(OVRILLA_FONT_RULES "")
  foreach(face "0;JP" "1;KR" "2;SC")
    list(GET face 0 index)
    list(GET face 1 tag)
    execute_process(COMMAND fc-query -i ${index} -f "%{lang}" /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
                    OUTPUT_VARIABLE langs RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR langs STREQUAL "")
      message(WARNING "fc-query cannot read the CJK collection: fonts for CJK texts may be chosen differently")
      continue()
    endif()
    string(REPLACE "|" "</string><string>" langs "${langs}")
    string(APPEND OVRILLA_FONT_RULES "  <match target=\"scan\">
    <test name=\"family\"><string>Noto Sans CJK ${tag}</string></test>
    <edit name=\"lang\" mode=\"assign\"><langset><string>${langs}</string></langset></edit>
  </match>
")
  endforeach()
  # Whatever draws text needs the faces: build them before the runtime.
  function(ovrilla_fonts_before_runtime)
    if(TARGET ovrilla_runtime)
      add_dependencies(ovrilla_runtime ovrilla-fonts)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ovrilla_fonts_before_runtime)
endif()

file(WRITE ${OVRILLA_FONT_DIR}/fonts.conf
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>${OVRILLA_FONT_DIR}</dir>
  <cachedir>${CMAKE_BINARY_DIR}/fontcache</cachedir>
  <config><rescan><int>0</int></rescan></config>
${OVRILLA_FONT_RULES}</fontconfig>
")
