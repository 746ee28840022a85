// The simulator's frame splitter: the same frames whether a stretch of the line comes whole or
// in pieces of any size, and a quiet spell ends any frame that has begun. The rows are the
// faults it had, each whole and in several pieces.

#include "sim/ModemFrames.h"
#include "sim/RadioNetwork.h"

#include "core/model/ChannelTable.h"

#include <QTest>

using qz4tsim::FrameKind;
using qz4tsim::IncomingFrame;
using qz4tsim::RemoteFrame;

namespace {

// r, w: a local read request or write frame; R, W, T: a remote read request, write frame or
// link-test frame.
char KindLetter(const IncomingFrame& frame) {
    switch (frame.kind) {
    case FrameKind::LocalRead:
        return 'r';
    case FrameKind::LocalWrite:
        return 'w';
    case FrameKind::Remote:
        break;
    }
    switch (frame.remote.kind) {
    case RemoteFrame::Read:
        return 'R';
    case RemoteFrame::Write:
        return 'W';
    case RemoteFrame::LinkTest:
        break;
    }
    return 'T';
}

QByteArray Header(int systemCode, int target) {
    QByteArray header;
    header += static_cast<char>(qz4tsim::kHeaderBase + systemCode);
    header += '\x01'; // no digipeater
    header += static_cast<char>(target);
    return header;
}

// A remote write frame whose channel 0 holds, in fields 2..5, the bytes of a read request.
QByteArray WriteHoldingARequest() {
    qz4t::ChannelTable table;
    const QByteArray request("\x03"
                             "01\r");
    for (int f = 2; f <= 5; ++f) {
        table.set(0, f, static_cast<std::uint8_t>(request[f - 2]));
    }
    QByteArray frame = Header(1, 5);
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        frame += qz4tsim::ChannelBlockBytes(table, 3, c);
    }
    return frame;
}

// A remote write frame to target 3 (0x03, the start of a local frame) whose first block
// begins "0" (band 3, channel 0), "1" and 0x0D: the bytes of a read request across the end of
// the header.
QByteArray WriteToTargetThree() {
    qz4t::ChannelTable table;
    table.set(0, 2, '1');
    table.set(0, 3, 0x0D);
    QByteArray frame = Header(1, 3);
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        frame += qz4tsim::ChannelBlockBytes(table, 3, c);
    }
    return frame;
}

QString Pieces(int piece) {
    return piece > 0 ? QStringLiteral("pieces of %1").arg(piece) : QStringLiteral("whole");
}

} // namespace

class TestFrameSplitter : public QObject {
    Q_OBJECT
private slots:
    void sameFramesInAnyPieces_data() {
        QTest::addColumn<QByteArrayList>("stretches"); // each followed by a quiet spell
        QTest::addColumn<int>("piece");                // bytes a piece, 0: each stretch whole
        QTest::addColumn<QByteArrayList>("frames");
        QTest::addColumn<QString>("kinds");

        // Taken for a local read request once the bytes of one had come: the write was lost.
        const QByteArray write = WriteHoldingARequest();
        QVERIFY(write.contains(QByteArray("\x03"
                                          "01\r")));
        const QByteArray request("\x03"
                                 "02\r");
        for (const int piece : {0, 1, 5, 3 + 8}) { // 3 + 8: the first piece ends at the CR
            QTest::addRow("write holding a request, %s", qPrintable(Pieces(piece)))
                << QByteArrayList{write, request} << piece << QByteArrayList{write, request}
                << "Wr";
        }
        const QByteArray toThree = WriteToTargetThree();
        QVERIFY(toThree.mid(2, 4) == QByteArray("\x03"
                                                "01\r"));
        for (const int piece : {0, 1, 4}) {
            QTest::addRow("write to target 3, %s", qPrintable(Pieces(piece)))
                << QByteArrayList{toThree, request} << piece << QByteArrayList{toThree, request}
                << "Wr";
        }
        // The start of a local frame outlived the quiet spell; the header-like byte and the
        // count behind it then took the remote read request for digipeaters and text.
        const QByteArray read = Header(1, 5) + qz4tsim::WakeBlocks();
        for (const int piece : {0, 1, 7}) {
            QTest::addRow("stale local frame before a remote read, %s", qPrintable(Pieces(piece)))
                << QByteArrayList{QByteArray("\x03\x45\x09"), read} << piece << QByteArrayList{read}
                << "R";
        }
    }

    void sameFramesInAnyPieces() {
        QFETCH(QByteArrayList, stretches);
        QFETCH(int, piece);
        QFETCH(QByteArrayList, frames);
        QFETCH(QString, kinds);
        qz4tsim::FrameSplitter splitter;
        QByteArrayList got;
        QString gotKinds;
        const auto take = [&](bool quiet) {
            while (const std::optional<IncomingFrame> frame = splitter.next(quiet)) {
                got += frame->bytes;
                gotKinds += QLatin1Char(KindLetter(*frame));
            }
        };
        for (const QByteArray& stretch : stretches) {
            const int size = piece > 0 ? piece : static_cast<int>(stretch.size());
            for (int at = 0; at < stretch.size(); at += size) {
                splitter.feed(stretch.mid(at, size));
                take(false);
            }
            take(true);
            QCOMPARE(splitter.buffered(), 0);
        }
        QCOMPARE(gotKinds, kinds);
        QCOMPARE(got, frames);
    }
};

QTEST_MAIN(TestFrameSplitter)
#include "tst_framesplitter.moc"
