#pragma once
// Which addresses the web view may show. The command bridge is offered to whatever page the web
// view holds, so it only ever holds the interface itself; a link to one of the allowed external
// addresses goes to the system's default browser instead, and anything else is not followed.

#include <string_view>

namespace kalixo {

enum class Navigation {
  Stay,         // the interface's own documents (and the engine's internal ones)
  OpenOutside,  // an allowed external address, handed to the default browser
  Refuse,
};

Navigation navigation_for(std::string_view uri);

}  // namespace kalixo
