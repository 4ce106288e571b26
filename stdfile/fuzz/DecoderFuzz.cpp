// Any bytes: the decoder and the checks report, never crash.
#include "stdfile/StdCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const stdfile::StdFile f = stdfile::decodeStdFile({data, size});
    (void)stdfile::checkStdFile(f);
    return 0;
}
