#pragma once
// The browser view's one page (markup, style and script in one document), built
// into the program: the server serves nothing else.
#include <string>

namespace cb {

const std::string& WebPageHtml();

}  // namespace cb
