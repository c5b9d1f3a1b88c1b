// Identification of the widgetkit package.
#pragma once

namespace vcl {
struct TResourceTable;
}

namespace widgetkit {

// The version of the package as "major.minor.patch".
const char* PackageVersion() noexcept;

// The pictures embedded from widgetkit/resources, named by upper-cased file
// stem (vcl::TBitmap::LoadFromResourceName).
const vcl::TResourceTable& Resources();

} // namespace widgetkit
