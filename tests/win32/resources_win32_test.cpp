// The resources linked into pelk.exe: the dialog template must be the
// control table that every toolkit builds its window from.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dialog_template.h"

namespace pelk::ui {
namespace {

// Checks the resources linked into the running executable against the tables the program builds
// from. resourceBytes fetches a resource's raw bytes by type, id and language. TemplateReader
// walks a dialog template with one moving offset, so the test must call it in exactly the order
// the fields are laid out. The dialog test compares each header field and each control against
// kMainDialog; the other tests parse the icon group directory, search the manifest for fixed
// strings and locate the version block by its signature.
std::wstring widen(const char* utf8) {
  wchar_t wide[256];
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  return std::wstring(wide, length > 0 ? static_cast<std::size_t>(length - 1) : 0);
}

// The bytes of a resource of this executable, in a given language.
std::string resourceBytes(const char* type, int id, WORD language) {
  // A null name gives the running executable, so the resources must be linked into the test binary
  // itself; a missing resource yields an empty string.
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(id), language);
  if (!found) return std::string();
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(data, SizeofResource(module, found));
}

// Reads a dialog template (DLGTEMPLATEEX) field by field.
class TemplateReader {
 public:
  explicit TemplateReader(const std::string& bytes) : bytes_(bytes) {}

  template <typename T>
  T next() {
    T value;
    // memcpy rather than a pointer cast, because fields inside a template need not sit at offsets
    // aligned for T.
    std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }
  std::wstring text() {
    // Reads up to and including the terminating zero character, so the offset ends just past it.
    std::wstring result;
    while (wchar_t c = next<wchar_t>())
      result += c;
    return result;
  }
  // A string, an ordinal (0xFFFF, then the number) or nothing (0).
  std::wstring textOrOrdinal() {
    WORD first = next<WORD>();
    if (first == 0xFFFF) return ordinalName(next<WORD>());
    // Not an ordinal: step back so text() rereads the first character; a lone zero word gives an
    // empty string.
    offset_ -= sizeof(WORD);
    return text();
  }
  // Rounds the offset up to a multiple of four, e.g. 37 becomes 40, since each control item starts
  // on a DWORD boundary.
  void alignToDword() { offset_ = (offset_ + 3) & ~std::size_t{3}; }

 private:
  static std::wstring ordinalName(WORD ordinal) {
    switch (ordinal) {
      case 0x80:
        return L"Button";
      case 0x83:
        return L"ListBox";
    }
    // Other ordinals come back as "#" and the number, e.g. 5 gives "#5".
    return L"#" + std::to_wstring(ordinal);
  }

  // Held by reference, so the string given to the constructor must outlive the reader.
  const std::string& bytes_;
  std::size_t offset_ = 0;
};

const wchar_t* classOf(ControlKind kind) {
  return kind == ControlKind::kListBox ? L"ListBox" : L"Button";
}

TEST(ResourcesTest, DialogTemplateAgreesWithTheControlTable) {
  std::string bytes =
      resourceBytes(RT_DIALOG, kMainDialog.id, static_cast<WORD>(kMainDialog.language));
  ASSERT_FALSE(bytes.empty()) << "no dialog " << kMainDialog.id << " in language "
                              << kMainDialog.language;
  TemplateReader reader(bytes);
  // Version 1 followed by 0xFFFF marks the extended template form.
  EXPECT_EQ(reader.next<WORD>(), 1);  // DLGTEMPLATEEX
  EXPECT_EQ(reader.next<WORD>(), 0xFFFF);
  reader.next<DWORD>();  // help id
  EXPECT_EQ(reader.next<DWORD>(), kMainDialog.exStyle);
  EXPECT_EQ(reader.next<DWORD>(), kMainDialog.style);
  EXPECT_EQ(reader.next<WORD>(), kMainDialog.controls.size());
  EXPECT_EQ(reader.next<short>(), kMainDialog.x);
  EXPECT_EQ(reader.next<short>(), kMainDialog.y);
  EXPECT_EQ(reader.next<short>(), kMainDialog.width);
  EXPECT_EQ(reader.next<short>(), kMainDialog.height);
  // Each empty field here is a single zero word.
  EXPECT_EQ(reader.textOrOrdinal(), L"") << "no menu";
  EXPECT_EQ(reader.textOrOrdinal(), L"") << "the dialog class";
  EXPECT_EQ(reader.text(), widen(mainDialogCaption()));
  EXPECT_EQ(reader.next<WORD>(), kMainDialog.fontPointSize);
  reader.next<WORD>();  // weight
  reader.next<WORD>();  // italic, character set
  EXPECT_EQ(reader.text(), widen(kMainDialog.fontFace));

  // The template's controls must appear in the same order as the table's, as they are read one
  // after another.
  for (const ControlTemplate& control : kMainDialog.controls) {
    SCOPED_TRACE(control.name);
    reader.alignToDword();
    reader.next<DWORD>();  // help id
    EXPECT_EQ(reader.next<DWORD>(), 0u) << "extended style";
    EXPECT_EQ(reader.next<DWORD>(), control.style);
    EXPECT_EQ(reader.next<short>(), control.x);
    EXPECT_EQ(reader.next<short>(), control.y);
    EXPECT_EQ(reader.next<short>(), control.width);
    EXPECT_EQ(reader.next<short>(), control.height);
    EXPECT_EQ(reader.next<DWORD>(), static_cast<DWORD>(control.id));
    // Compared without regard to case, so a decoded ordinal and a written class name both match.
    EXPECT_EQ(_wcsicmp(reader.textOrOrdinal().c_str(), classOf(control.kind)), 0);
    EXPECT_EQ(reader.textOrOrdinal(), widen(control.caption ? control.caption : ""));
    EXPECT_EQ(reader.next<WORD>(), 0) << "creation data";
  }
}

TEST(ResourcesTest, IconGroupOneHoldsThe256And48And24PixelImages) {
  std::string group =
      resourceBytes(RT_GROUP_ICON, kMainIconId, static_cast<WORD>(kMainDialog.language));
  ASSERT_GE(group.size(), 6u);
  WORD count;
  // The group header is reserved, type and count words; the count sits at byte 4, and each entry
  // after the 6 bytes takes 14, e.g. three images make 48 bytes.
  std::memcpy(&count, group.data() + 4, sizeof(count));
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const char* entry = group.data() + 6 + 14 * i;
    int width = static_cast<unsigned char>(entry[0]);
    WORD bitCount;
    std::memcpy(&bitCount, entry + 6, sizeof(bitCount));
    // A width byte of 0 stands for 256 pixels.
    sizes.insert(width == 0 ? 256 : width);
    EXPECT_EQ(bitCount, 32) << "image " << i;
  }
  EXPECT_EQ(sizes, (std::set<int>{24, 48, 256}));
}

TEST(ResourcesTest, ManifestNamesPelkCommonControls6AndSystemDpiAwareness) {
  std::string manifest = resourceBytes(RT_MANIFEST, 1, static_cast<WORD>(kMainDialog.language));
  // The expected architecture follows the pointer size of this build.
  std::string architecture = sizeof(void*) == 8 ? "amd64" : "X86";
  for (const std::string& part :
       {std::string("name=\"Microsoft.Windows.Pelk\" version=\"1.0.0.0\""),
        "processorArchitecture=\"" + architecture + "\"",
        std::string("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
        std::string("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                    "true</dpiAware>")}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
  }
}

TEST(ResourcesTest, VersionIs1003) {
  std::string version = resourceBytes(RT_VERSION, 1, static_cast<WORD>(kMainDialog.language));
  const DWORD signature = 0xFEEF04BD;
  // Locates VS_FIXEDFILEINFO by its signature bytes instead of walking the version block's
  // headers.
  std::size_t at = version.find(std::string(reinterpret_cast<const char*>(&signature), 4));
  ASSERT_NE(at, std::string::npos);
  VS_FIXEDFILEINFO info;
  ASSERT_GE(version.size(), at + sizeof(info));
  std::memcpy(&info, version.data() + at, sizeof(info));
  // MAKELONG puts the first argument in the low word: 1 and 0 here, then 0 and 3, i.e. version
  // 1.0.0.3.
  EXPECT_EQ(info.dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(info.dwFileVersionLS, MAKELONG(3, 0));
  EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);
  EXPECT_EQ(info.dwProductVersionLS, info.dwFileVersionLS);
}

}  // namespace
}  // namespace pelk::ui
