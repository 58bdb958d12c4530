// The library's export table holds exactly the 67 names, undecorated, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "axi/axi.h"
#include "unit/export_calls.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#endif

namespace {

// Returning a set makes the comparisons below independent of order. It also merges duplicates, so
// a name listed twice would go unnoticed here; the last test of the file checks the size for that
// reason.
std::set<std::string> Expected() {
  const auto& names = axi::testing_support::ExportedNames();
  return std::set<std::string>(names.begin(), names.end());
}

#ifdef _WIN32

// The names in the export directory of the loaded axi.dll.
std::set<std::string> ExportedByTheLibrary(DWORD* functionCount) {
  // GetModuleHandleA neither loads the DLL nor adds a reference. The handle is the base address of
  // the mapped image, and the offsets read from the headers are relative to it.
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA("axi.dll"));
  // An early return leaves *functionCount as the caller set it, so with 0 both the name check and
  // the count check fail.
  if (base == nullptr) return {};
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0) return {};
  const auto* directory =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  std::set<std::string> names;
  // NumberOfNames covers named exports only, while NumberOfFunctions covers every slot of the
  // address table. An export by ordinal alone raises the second and not the first, which is why
  // the caller compares both.
  for (DWORD k = 0; k < directory->NumberOfNames; ++k) {
    names.insert(reinterpret_cast<const char*>(base + nameRvas[k]));
  }
  *functionCount = directory->NumberOfFunctions;
  return names;
}

TEST(ExportTableTest, TheDllExportsExactlyTheSixtySevenNames) {
  DWORD functionCount = 0;
  EXPECT_EQ(ExportedByTheLibrary(&functionCount), Expected());
  EXPECT_EQ(functionCount, 67u) << "no exports by ordinal only";
  HMODULE library = GetModuleHandleA("axi.dll");
  ASSERT_NE(library, nullptr);
  for (const char* name : axi::testing_support::ExportedNames()) {
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(library, name)), nullptr) << name;
  }
}

#else

std::string LibraryPath() {
  std::string path;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        // Loaded by its SONAME, libaxi.so.MAJOR.
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        const std::string base = name.substr(name.find_last_of('/') + 1);
        const std::string stem = "libaxi.so";
        // The stem must end the name or be followed by a dot: libaxi.so and libaxi.so.1 match,
        // libaxi.sox does not.
        if (base.compare(0, stem.size(), stem) == 0 &&
            (base.size() == stem.size() || base[stem.size()] == '.')) {
          *static_cast<std::string*>(found) = name;
          // A non-zero result stops dl_iterate_phdr at the first match; 0 moves on to the next
          // loaded object.
          return 1;
        }
        return 0;
      },
      &path);
  return path;
}

// The defined, non-local names of the dynamic symbol table of an ELF64 file.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  // The header is copied out with memcpy because a position in the byte buffer need not be aligned
  // for Elf64_Shdr.
  const auto section = [&](int index) {
    Elf64_Shdr s;
    std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
    return s;
  };
  for (int k = 0; k < header.e_shnum; ++k) {
    const Elf64_Shdr symbols = section(k);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // For a dynamic symbol section, sh_link is the index of the string table that its st_name
    // offsets refer to.
    const Elf64_Shdr strings = section(static_cast<int>(symbols.sh_link));
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, file.data() + symbols.sh_offset + offset, sizeof symbol);
      // Undefined entries are the library's own imports, and local ones are invisible to other
      // modules. Weak definitions pass, so they count as exports.
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      names.insert(file.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

TEST(ExportTableTest, TheSharedLibraryExportsExactlyTheSixtySevenNames) {
  const std::string path = LibraryPath();
  ASSERT_FALSE(path.empty()) << "libaxi.so is not loaded";
  EXPECT_EQ(DefinedDynamicSymbols(path), Expected()) << path;
}

#endif

TEST(ExportTableTest, TheExpectedListHasSixtySevenDistinctNames) {
  EXPECT_EQ(Expected().size(), 67u);
}

}  // namespace
