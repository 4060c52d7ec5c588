// The stub's own versions of the helpers the standard library's inline code
// calls to throw (a string grown past its maximum, a bad position, a failed
// allocation). The runtime's versions build std::logic_error and its kin,
// whose message is a reference-counted string of its own, and that brings a
// second full string implementation into the stub. These throw a plain
// std::exception subclass carrying the same text instead; nothing in the
// program catches the standard library's exception types by name (its catch
// sites take everything), so the run ends the same way.
#include <bits/functexcept.h>

#include <exception>
#include <new>

namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
};

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_exception() { throw LibraryError("std::bad_exception"); }
void __throw_bad_cast() { throw LibraryError("std::bad_cast"); }
void __throw_bad_typeid() { throw LibraryError("std::bad_typeid"); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
void __throw_domain_error(const char* what) { throw LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw LibraryError(what); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_out_of_range(const char* what) { throw LibraryError(what); }
// The format's arguments (the offending position and size) are left out.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
void __throw_runtime_error(const char* what) { throw LibraryError(what); }
void __throw_range_error(const char* what) { throw LibraryError(what); }
void __throw_overflow_error(const char* what) { throw LibraryError(what); }
void __throw_underflow_error(const char* what) { throw LibraryError(what); }

}  // namespace std
