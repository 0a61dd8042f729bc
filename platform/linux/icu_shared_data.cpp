// icu_shared_data.cpp - for a program that links ICU's code from its static archives: ICU's data
// comes from the system's shared libicudata, opened at start-up, instead of being part of the
// program (some 30 MB).
#include <dlfcn.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

// ICU's static code refers to its data's entry point directly, not through the global offset
// table. Were that reference bound to the shared library's symbol, the linker would make a copy
// relocation: the whole data inside the program, copied again by the loader at every start. This
// placeholder takes the reference instead. It is not ICU data (its header has no ICU magic), so
// ICU passes it over and finds everything in the data set below.
extern "C" {
alignas(16) extern const unsigned char U_ICUDATA_ENTRY_POINT[32];
alignas(16) const unsigned char U_ICUDATA_ENTRY_POINT[32] = {};
}

namespace {

// Before main, so that the data is there before ICU is first asked for any. Without the shared
// library, ICU finds no data and each use of it fails as such; the program reports those.
struct SharedIcuData {
    SharedIcuData() {
        void* library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            return;
        }
        // The library stays open: ICU reads the data for as long as the program runs.
        if (const void* data = dlsym(library, "icudt" U_ICU_VERSION_SHORT "_dat")) {
            UErrorCode status = U_ZERO_ERROR;
            udata_setCommonData(data, &status);
        }
    }
};

const SharedIcuData kSharedIcuData;

}  // namespace
