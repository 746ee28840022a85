#pragma once
// What an exchange that moves a whole configuration tells when it ends: which way it went,
// how it ended, the port, for a distant modem its address, and the configuration that came
// from the modem or went to it. Whoever keeps a record of the modems' configurations (the
// modem history) listens for it; LinkEngine::transferEnded carries it.

#include "core/files/ConfigDocument.h"

#include <optional>
#include <vector>

struct LinkTransfer {
    enum class Direction { Read, Write };
    enum class Outcome {
        Complete,        // all eight channels read, or written and acknowledged
        Refused,         // an answer or an acknowledgement was refused
        BandMismatch,    // the modem acknowledged with another band
        UnsupportedBand, // a distant modem answered with a band outside 1..8
        NoAnswer,        // a distant modem left every frame unanswered
        Cancelled,       // stopped by the user or the window's close
        Failed,          // a failure of the port, or of anything else
    };

    Direction direction = Direction::Read;
    Outcome outcome = Outcome::Failed;
    int portNumber = 1; // ComPort
    bool remote = false;
    // The distant modem's address (remote only).
    int remoteSystem = 0;
    std::vector<int> digipeaters;
    int remoteTarget = 0;
    // A read: the configuration read, once all of it has come. A write: the configuration
    // sent, from the moment its first frame went out (a remote write: its latest frame).
    // Empty when nothing was read or sent.
    std::optional<qz4t::Configuration> configuration;
    int modemBand = 0; // the band the modem reported last; 0 when it reported none
};
