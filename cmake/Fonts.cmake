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
  /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
)
foreach(f IN LISTS OVRILLA_FONT_FILES)
  if(EXISTS ${f})
    file(COPY ${f} DESTINATION ${OVRILLA_FONT_DIR})
  else()
    message(WARNING "font ${f} is missing: run scripts/setup")
  endif()
endforeach()
file(WRITE ${OVRILLA_FONT_DIR}/fonts.conf
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>${OVRILLA_FONT_DIR}</dir>
  <cachedir>${CMAKE_BINARY_DIR}/fontcache</cachedir>
  <config><rescan><int>0</int></rescan></config>
</fontconfig>
")
