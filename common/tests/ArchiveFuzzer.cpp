// Fuzzes archive loading: any byte stream read as arrays, strings, counts and
// times must end in values or a CQVArchiveException, never in a crash or an
// allocation the stream cannot back.
#include "common/QVArchive.h"
#include "common/SerialArrays.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CQVArchive ar(std::span(data + 1, size - 1));
    try {
        for (int step = 0; step < 64 && ar.GetRemaining() > 0; ++step) {
            switch ((data[0] >> (step % 4 * 2)) & 3) {
            case 0: {
                CLongArray longs;
                longs.Serialize(ar);
                CQVArchive again;
                longs.Serialize(again); // what was loaded can be stored again
                break;
            }
            case 1: {
                CDoubleArray doubles;
                doubles.Serialize(ar);
                CFloatArray floats;
                floats.Serialize(ar);
                break;
            }
            case 2:
                ar.ReadString();
                break;
            default:
                ar.ReadBytes(static_cast<std::size_t>(std::min<std::uint64_t>(ar.ReadCount(), 1u << 20)));
                ar.ReadTime();
                break;
            }
        }
    } catch (const CQVArchiveException&) {
    }
    return 0;
}
