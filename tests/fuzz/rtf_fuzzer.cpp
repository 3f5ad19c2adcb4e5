// libFuzzer target for the RTF reader: any bytes must read without a crash, a hang or
// unbounded memory. Build and run with tests/fuzz/run.sh.
#include "words/rtf.h"

#include <cstdint>
#include <cstdlib>
#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* app = [] {
        static int argc = 1;
        static char arg0[] = "rtf_fuzzer";
        static char* argv[] = {arg0, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    // Most inputs would be refused for not starting as RTF: give every input the header.
    QByteArray bytes("{\\rtf1 ");
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    vumo::rtf::read(bytes, &doc);
    vumo::rtf::write(&doc);
    return 0;
}
