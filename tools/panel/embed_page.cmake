# Builds the page the panel serves from memory: web/index.html with web/panel.css and
# web/panel.js put inline, as a C++ byte array. Run as cmake -DWEB=... -DOUT=... -P.
file(READ ${WEB}/index.html html)
file(READ ${WEB}/panel.css css)
file(READ ${WEB}/panel.js js)
string(REPLACE "<link rel=\"stylesheet\" href=\"panel.css\">" "<style>\n${css}</style>" html "${html}")
string(REPLACE "<script src=\"panel.js\"></script>" "<script>\n${js}</script>" html "${html}")
file(WRITE ${OUT}.html "${html}")
file(READ ${OUT}.html hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Generated from tools/panel/web by embed_page.cmake.
#include \"page.h\"

namespace axitool::panel {

namespace {

const char kPage[] = {
${bytes}};

}  // namespace

std::string_view PageHtml() { return std::string_view(kPage, sizeof kPage); }

}  // namespace axitool::panel
")
file(RENAME ${OUT}.tmp ${OUT})
