#pragma once
// Libraries the game opens at run time, when first needed, instead of
// linking them (SDL, its mixer, libcurl on desktop Linux): the opening and
// the looking-up of each function the caller's table holds.
//
//   std::string tried, missing;
//   void* lib = rt::openFirstLibrary({"libfoo.so.1", "libfoo.so"}, tried);
//   if (lib) rt::takeFunction(lib, "foo_init", api.init, missing);
#include <initializer_list>
#include <string>

namespace rt {

// The first of names that loads, or null with every loader's message in
// tried ("; " between them).
void* openFirstLibrary(std::initializer_list<const char*> names, std::string& tried);

// lib's function called name, or null with name added to missing (", "
// between names).
void* findFunction(void* lib, const char* name, std::string& missing);

template <typename F>
void takeFunction(void* lib, const char* name, F& slot, std::string& missing) {
  slot = reinterpret_cast<F>(findFunction(lib, name, missing));
}

}  // namespace rt
