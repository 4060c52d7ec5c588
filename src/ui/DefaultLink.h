// The link the window offers when an archive carries none of its own; the
// about text points to the same address.
#pragma once

#include <string>

constexpr const char* kDefaultLinkUrl = "https://ombrix.example/";
constexpr const char* kDefaultLinkHost = "ombrix.example";

// "<<< host >>>", also the link label's text before an archive is read.
inline std::string DefaultLinkCaption() { return std::string("<<< ") + kDefaultLinkHost + " >>>"; }
