/*
 * Turns a text description of a distant modem into its configuration and plays that modem's part
 * on the radio. receive() is the way in for a frame: it updates the counters, works out the delay
 * of the path and gets the bytes from echo(), readAnswer() or writeAck(), which all work on the
 * modem's own channel table, configuration and counters. It sends nothing itself; the caller gets
 * the bytes and the delay, and empty bytes mean that the modem stays silent. load() replaces the
 * band and table values that the constructor set, so it belongs before the first frame.
 */
#include "RadioNetwork.h"

#include "core/files/ConfigFormat.h"
#include "core/model/Bands.h"
#include "core/model/Defaults.h"

#include <QFile>

#include <string>

namespace qz4tsim {

namespace {

struct DistantFaultRow {
    DistantFault fault;
    const char* name;
};

// Both directions of the name conversion and the list of names read this table, so a new fault
// needs a row here; without one its name is a null string and it cannot be parsed.
constexpr DistantFaultRow kDistantFaults[] = {
    {DistantFault::None, "none"},
    {DistantFault::Silence, "silence"},
    {DistantFault::ShortAnswer, "short"},
    {DistantFault::LongAnswer, "long"},
    {DistantFault::WrongAddress, "wrong-address"},
    {DistantFault::BadChecksum, "bad-checksum"},
    {DistantFault::Band9, "band-9"},
    {DistantFault::AckOtherBand, "ack-other-band"},
    {DistantFault::AckDiffers, "ack-differs"},
};

struct EchoFaultRow {
    EchoFault fault;
    const char* name;
};

constexpr EchoFaultRow kEchoFaults[] = {
    {EchoFault::None, "none"},
    {EchoFault::WrongText, "wrong-text"},
    {EchoFault::OtherAddress, "other-address"},
};

// Adds the field bytes as unsigned values; a plain char may be signed and would make bytes from
// 0x80 up count as negative. Over 26 fields the sum is at most 26 x 255 = 6630, so two bytes hold
// it.
int BlockSum(const QByteArray& block, int from = 0) {
    int sum = 0;
    for (int i = from; i < from + qz4t::kRecordFields; ++i) {
        sum += static_cast<std::uint8_t>(block[i]);
    }
    return sum;
}

// Stores the sum high byte first, right behind the fields: a sum of 1000 (0x03E8) gives 0x03 and
// 0xE8. It must run after the last change to a field.
void SetBlockSum(QByteArray& block) {
    const int sum = BlockSum(block);
    block[26] = static_cast<char>((sum >> 8) & 0xFF);
    block[27] = static_cast<char>(sum & 0xFF);
}

char Byte(int value) {
    return static_cast<char>(value & 0xFF);
}

} // namespace

QString DistantFaultName(DistantFault fault) {
    for (const DistantFaultRow& row : kDistantFaults) {
        if (row.fault == fault) {
            return QString::fromLatin1(row.name);
        }
    }
    return QString();
}

// Upper and lower case are the same here; an unknown name gives no value, which
// ParseDistantModem() reports as a bad value.
std::optional<DistantFault> DistantFaultFromName(const QString& name) {
    for (const DistantFaultRow& row : kDistantFaults) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            return row.fault;
        }
    }
    return std::nullopt;
}

QStringList DistantFaultNames() {
    QStringList names;
    for (const DistantFaultRow& row : kDistantFaults) {
        names.append(QString::fromLatin1(row.name));
    }
    return names;
}

QString EchoFaultName(EchoFault fault) {
    for (const EchoFaultRow& row : kEchoFaults) {
        if (row.fault == fault) {
            return QString::fromLatin1(row.name);
        }
    }
    return QString();
}

std::optional<EchoFault> EchoFaultFromName(const QString& name) {
    for (const EchoFaultRow& row : kEchoFaults) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            return row.fault;
        }
    }
    return std::nullopt;
}

// Reads comma-separated settings such as "address=5,delay=100,echo". Empty items are skipped,
// spaces around keys and values are trimmed, and a repeated key takes its last value. The first
// unknown key or bad value ends the parse with an error, so a partly filled configuration is never
// returned.
std::optional<DistantModemConfig> ParseDistantModem(const QString& text, QString* error) {
    DistantModemConfig config;
    bool haveAddress = false;
    const auto fail = [error](const QString& text) -> std::optional<DistantModemConfig> {
        if (error) {
            *error = text;
        }
        return std::nullopt;
    };
    const QStringList settings = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        const QString key = (equals < 0 ? setting : setting.left(equals)).trimmed();
        const QString value = equals < 0 ? QString() : setting.mid(equals + 1).trimmed();
        bool ok = true;
        // Writes its verdict to ok, which is checked after the chain of keys. An out-of-range
        // number may already be in config by then, but config is discarded in that case.
        const auto number = [&value, &ok](int low, int high) {
            const int n = value.toInt(&ok);
            ok = ok && n >= low && n <= high;
            return n;
        };
        if (key == QLatin1String("address")) {
            config.address = number(1, 255);
            haveAddress = ok;
        } else if (key == QLatin1String("system")) {
            config.systemCode = number(0, kMaxHeaderSystemCode);
        } else if (key == QLatin1String("band")) {
            config.band = number(qz4t::kFirstBand, qz4t::kLastBand);
        } else if (key == QLatin1String("file")) {
            config.file = value;
            ok = !value.isEmpty();
        } else if (key == QLatin1String("delay")) {
            config.hopDelayMs = number(0, 60000);
        } else if (key == QLatin1String("silent")) {
            config.silentFrames = number(0, 1000000);
        } else if (key == QLatin1String("fault")) {
            const auto fault = DistantFaultFromName(value);
            ok = fault.has_value();
            config.fault = fault.value_or(DistantFault::None);
        } else if (key == QLatin1String("fault-count")) {
            // Any negative count means no limit in receive(), so -1 keeps the fault active for
            // good.
            config.faultCount = number(-1, 1000000);
        } else if (key == QLatin1String("bad-block")) {
            config.badBlock = number(0, qz4t::kChannelCount - 1);
        } else if (key == QLatin1String("echo")) {
            // The key alone, without a value, switches the echo on.
            config.echo = value.isEmpty() || value == QLatin1String("on");
            ok = value.isEmpty() || value == QLatin1String("on") || value == QLatin1String("off");
        } else if (key == QLatin1String("loss-every")) {
            config.echoLossEvery = number(0, 1000000);
        } else if (key == QLatin1String("loss-share")) {
            config.echoLossShare = value.toDouble(&ok);
            // Written as two accepting comparisons, so "nan" is refused as well.
            ok = ok && config.echoLossShare >= 0.0 && config.echoLossShare <= 1.0;
        } else if (key == QLatin1String("seed")) {
            config.echoSeed = value.toUInt(&ok);
        } else if (key == QLatin1String("echo-fault")) {
            const auto fault = EchoFaultFromName(value);
            ok = fault.has_value();
            config.echoFault = fault.value_or(EchoFault::None);
        } else {
            return fail(QStringLiteral("unknown setting \"%1\"").arg(key));
        }
        if (!ok) {
            return fail(QStringLiteral("bad value in \"%1\"").arg(setting));
        }
    }
    if (!haveAddress) {
        return fail(QStringLiteral("a distant modem needs address=1..255"));
    }
    return config;
}

// Two identical blocks, each ending in 0x0ED4 = 3796, which is 26 x 0x92: the sum of 26 of the
// filling bytes, high byte first as in a channel block.
QByteArray WakeBlocks() {
    QByteArray block(kWakeBlockBytes - 2, static_cast<char>(0x92));
    block.append(static_cast<char>(0x0E));
    block.append(static_cast<char>(0xD4));
    return block + block;
}

// Field n sits at index n - 1. The first byte is built from the arguments and not read from the
// table: band 3, channel 2 gives 0x32. The sum covers that byte too, so it is set last.
QByteArray ChannelBlockBytes(const qz4t::ChannelTable& table, int band, int channel) {
    QByteArray block(kBlockBytes, '\0');
    block[0] = Byte(band * 16 + channel);
    for (int field = 2; field <= qz4t::kRecordFields; ++field) {
        block[field - 1] = static_cast<char>(table.at(channel, field));
    }
    SetBlockSum(block);
    return block;
}

// The size is tested first, so a short block is refused before any byte is read; bytes beyond the
// sum are ignored.
bool BlockSumMatches(const QByteArray& block) {
    return block.size() >= kBlockBytes &&
           BlockSum(block) ==
               static_cast<std::uint8_t>(block[26]) * 256 + static_cast<std::uint8_t>(block[27]);
}

DistantModem::DistantModem(const DistantModemConfig& config)
    : config_(config), band_(config.band), random_(config.echoSeed) {
    // A band without defaults borrows those of kStartBand, while band_ keeps the configured value
    // and is what the answers report.
    qz4t::FillDefaults(table_, qz4t::IsSupportedBand(band_) ? band_ : qz4t::kStartBand);
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        table_.set(c, qz4t::SysCodeField, static_cast<std::uint8_t>(config_.systemCode));
        table_.set(c, qz4t::ItsAdrField, static_cast<std::uint8_t>(config_.address));
    }
}

// Without a file the defaults stay and the call succeeds. With one, its band overrides the
// configured band. The table and band change only after the line has parsed, so a failure leaves
// both as they were.
bool DistantModem::load(QString* error) {
    if (config_.file.isEmpty()) {
        return true;
    }
    QFile file(config_.file);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = config_.file + QStringLiteral(": ") + file.errorString();
        }
        return false;
    }
    const QByteArray contents = file.readAll();
    const std::string text(contents.constData(), static_cast<std::size_t>(contents.size()));
    const qz4t::ParsedConfig parsed = qz4t::ParseConfigLine(qz4t::FirstTextField(text));
    if (parsed.error != qz4t::ConfigError::None) {
        if (error) {
            *error = config_.file + QStringLiteral(": not a valid configuration line");
        }
        return false;
    }
    band_ = parsed.band;
    qz4t::ApplyRecords(table_, parsed.records);
    return true;
}

DistantModem::Reply DistantModem::receive(const RemoteFrame& frame) {
    ++frames_;
    lastPath_ = frame.digipeaters;
    Reply reply;
    // Each digipeater adds one hop to the direct one: with 100 ms per hop, two digipeaters give
    // 300 ms.
    reply.delayMs = config_.hopDelayMs * (static_cast<int>(frame.digipeaters.size()) + 1);
    if (frame.kind == RemoteFrame::LinkTest) {
        ++linkTests_;
    } else if (frame.kind == RemoteFrame::Read) {
        ++reads_;
    } else {
        ++writes_;
        lastWrite_ = frame.payload;
    }
    // The frame is already counted here, so with 2 silent frames the first and second get no
    // answer and the third does. Silent frames still show in the counters and in lastWrite_.
    if (frames_ <= config_.silentFrames) {
        return reply;
    }
    // Link tests leave before the fault logic: they follow the echo settings alone and do not use
    // up the fault count.
    if (frame.kind == RemoteFrame::LinkTest) {
        reply.bytes = echo(frame.payload);
        return reply;
    }
    const bool faulty = config_.fault != DistantFault::None &&
                        (config_.faultCount < 0 || faultsApplied_ < config_.faultCount);
    if (faulty && config_.fault == DistantFault::Silence) {
        ++faultsApplied_;
        return reply;
    }
    reply.bytes =
        frame.kind == RemoteFrame::Read ? readAnswer(faulty) : writeAck(frame.payload, faulty);
    // A write frame that writeAck() ignored gives no bytes and leaves the fault count untouched.
    if (faulty && !reply.bytes.isEmpty()) {
        ++faultsApplied_;
    }
    return reply;
}

// The next address, with 255 wrapping to 1 so that it stays within 1..255 and always differs from
// the modem's own.
int DistantModem::faultyAddress() const {
    return config_.address == 255 ? 1 : config_.address + 1;
}

// Applied to the finished answer. The address byte lies outside the channel blocks, so changing it
// leaves their checksums right.
QByteArray DistantModem::applyLength(QByteArray answer, bool faulty) const {
    if (faulty && config_.fault == DistantFault::ShortAnswer) {
        answer.chop(1);
    } else if (faulty && config_.fault == DistantFault::LongAnswer) {
        answer.append('\0');
    } else if (faulty && config_.fault == DistantFault::WrongAddress) {
        answer[0] = Byte(faultyAddress());
    }
    return answer;
}

// The answer is the address byte followed by the blocks of all channels in order.
QByteArray DistantModem::readAnswer(bool faulty) {
    QByteArray answer(1, Byte(config_.address));
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        QByteArray block = ChannelBlockBytes(table_, band_, c);
        if (faulty && config_.fault == DistantFault::Band9 && c == 0) {
            block[0] = Byte(9 * 16);
            // The sum is made anew so that the band is the only thing wrong; the bad-checksum
            // fault below does the opposite and leaves the fields right.
            SetBlockSum(block);
        } else if (faulty && config_.fault == DistantFault::BadChecksum && c == config_.badBlock) {
            block[27] = static_cast<char>(block[27] ^ 0x01);
        }
        answer += block;
    }
    return applyLength(answer, faulty);
}

QByteArray DistantModem::writeAck(const QByteArray& blocks, bool faulty) {
    if (blocks.size() != kWriteBlocksBytes) {
        return QByteArray();
    }
    // All blocks are checked before any is stored, so a frame with one bad block changes nothing
    // in the table.
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        if (!BlockSumMatches(blocks.mid(c * kBlockBytes, kBlockBytes))) {
            return QByteArray(); // garbled on the way: ignored
        }
    }
    // The upper half of the first byte is the band: 0x32 / 16 = 3. Only the first block is
    // consulted. A frame for another band is acknowledged with this modem's band but not stored.
    const bool ownBand = static_cast<std::uint8_t>(blocks[0]) / 16 == band_;
    if (ownBand) {
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            // The channel number comes from the block's position, not from the byte in the frame.
            table_.set(c, qz4t::ChannelNumber, static_cast<std::uint8_t>(c));
            for (int field = 2; field <= qz4t::kRecordFields; ++field) {
                table_.set(c, field,
                           static_cast<std::uint8_t>(blocks[c * kBlockBytes + field - 1]));
            }
        }
    }
    int band = band_;
    if (faulty && config_.fault == DistantFault::AckOtherBand) {
        band = band_ == 7 ? 3 : 7;
    }
    QByteArray ack(1, Byte(config_.address));
    ack.append(Byte(band * 16));
    // Fields 2 to 6 of channel 0 are read back from the table after a store; for another band the
    // received bytes are returned instead.
    for (int field = 2; field <= 6; ++field) {
        ack.append(ownBand ? static_cast<char>(table_.at(0, field)) : blocks[field - 1]);
    }
    if (faulty && config_.fault == DistantFault::AckDiffers) {
        ack[2] = static_cast<char>(ack[2] ^ 0x01);
    }
    return applyLength(ack, faulty);
}

QByteArray DistantModem::echo(const QByteArray& text) {
    if (!config_.echo) {
        return QByteArray();
    }
    // receive() has already counted this link test, so a setting of 3 loses the third, sixth and
    // ninth; 0 turns this loss off and also avoids a division by zero.
    bool lost = config_.echoLossEvery > 0 && linkTests_ % config_.echoLossEvery == 0;
    if (config_.echoLossShare > 0.0) {
        // Drawn for every frame, so that the pattern depends on the seed alone.
        const bool drawn =
            std::uniform_real_distribution<double>(0.0, 1.0)(random_) < config_.echoLossShare;
        lost = lost || drawn;
    }
    if (lost) {
        ++lost_;
        return QByteArray();
    }
    ++echoes_;
    QByteArray reply(1, Byte(config_.address));
    QByteArray body = text;
    // The text must differ from the one sent: flipping the lowest bit of the last character turns
    // "A" into "@" at the same length, and an empty text, having no character to flip, becomes
    // "?".
    if (config_.echoFault == EchoFault::WrongText) {
        if (body.isEmpty()) {
            body.append('?');
        } else {
            body[body.size() - 1] = static_cast<char>(body[body.size() - 1] ^ 0x01);
        }
    } else if (config_.echoFault == EchoFault::OtherAddress) {
        reply[0] = Byte(faultyAddress());
    }
    return reply + body;
}

} // namespace qz4tsim
