// libFuzzer target for the message reader: any bytes must read without a crash, a hang or
// unbounded memory; writing what was read must not crash, reading that text again must
// not crash, and a second write must give the same text as the first (the stored form is
// stable). Build and run with tests/fuzz/run_message.sh.
#include "mail/message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vumo::TmsMessage message;
    message.loadFromBytes(bytes);
    (void)message.headerLines();
    (void)message.dateTime();
    const QByteArray written = message.toBytes();
    (void)message.toBytes(false);

    vumo::TmsMessage again;
    again.loadFromBytes(written);
    if (again.toBytes() != written) {
        std::fprintf(stderr, "second write differs from the first\n");
        std::abort();
    }
    // The uuencoded form takes another path through the writer and the reader.
    message.encoding = vumo::TmsMessage::Encoding::UU;
    const QByteArray uu = message.toBytes();
    again.loadFromBytes(uu);
    if (again.toBytes() != uu) {
        std::fprintf(stderr, "second uuencoded write differs from the first\n");
        std::abort();
    }
    return 0;
}
