// clang-format off
// fuzz-sources: player/shell/ticket_file.cpp player/shell/contents_version.cpp player/modules/contents_header.cpp foundation/archive_headers.cpp foundation/record_fields.cpp foundation/event43.cpp platform/codepage.cpp platform/handles.cpp platform/trace.cpp
// fuzz-pkgs: Qt6Core
// fuzz-flags: -DSCRIVO_VERSION="4.3.0.30"
// clang-format on
// Reads arbitrary bytes as a download ticket and as a contents header (both
// forms), and checks that a header read back encodes to the same bytes. The
// first byte picks the length the rest is padded or cut to, so that short
// inputs reach both ticket layouts and both header forms.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "player/modules/contents_header.h"
#include "player/shell/contents_version.h"
#include "player/shell/ticket_file.h"

namespace {
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t inputSize)
{
    if (inputSize == 0)
        return 0;
    static constexpr size_t Lengths[] = {1025, 2041, 528, 851, 0};
    const size_t pick = input[0] % std::size(Lengths);
    std::vector<uint8_t> bytes(input + 1, input + inputSize);
    if (Lengths[pick] != 0)
        bytes.resize(Lengths[pick], 0);
    const uint8_t *data = bytes.data();
    const size_t size = bytes.size();

    TTicket ticket;
    const TTicketRead r = ParseTicket(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), ticket);
    if (r == TTicketRead::Ok)
        Check(!ticket.ContentsName.contains(QLatin1Char('/')) && !ticket.ContentsName.contains(QLatin1Char('\\')));

    QString error;
    const std::optional<uint8_t> version = ContentsVersionOfHeader(data, size, error);
    Check(version.has_value() == error.isEmpty());
    Check(!version || *version <= 3);

    if (const std::optional<TContentsHeaderAnsi> h = DecodeContentsHeaderAnsi(data, size)) {
        const std::vector<uint8_t> again = EncodeContentsHeaderAnsi(*h);
        const std::optional<TContentsHeaderAnsi> back = DecodeContentsHeaderAnsi(again.data(), again.size());
        Check(back && EncodeContentsHeaderAnsi(*back) == again);
    }
    if (ReadContentsHeaderBytes(data, size))
        Check(size >= size_t(TContentsHeaderAnsi::RecordSize));
    return 0;
}
