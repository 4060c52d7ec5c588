// std::string's members, instantiated here and so compiled at -Os with the
// stub. The standard library's prebuilt instances are optimised for speed and
// come as one block that the linker takes whole: some 12 KB more in the stub.
#include <string>

template class std::__cxx11::basic_string<char>;
// The same for the UTF-16 strings the stub hands to the wide Windows API.
template class std::__cxx11::basic_string<wchar_t>;
