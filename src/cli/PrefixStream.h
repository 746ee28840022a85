#pragma once
// A stream buffer that puts a prefix before every line written through it, passing the lines
// on to another stream whole (the port of each trace line when several ports trace at once).

#include <ostream>
#include <streambuf>
#include <string>

class PrefixBuffer : public std::streambuf {
public:
    PrefixBuffer(std::ostream& target, std::string prefix)
        : target_(target), prefix_(std::move(prefix)) {}

protected:
    int overflow(int ch) override {
        if (ch == traits_type::eof()) {
            return traits_type::not_eof(ch);
        }
        if (atLineStart_) {
            target_ << prefix_;
            atLineStart_ = false;
        }
        target_.put(static_cast<char>(ch));
        if (ch == '\n') {
            atLineStart_ = true;
            target_.flush();
        }
        return ch;
    }

private:
    std::ostream& target_;
    std::string prefix_;
    bool atLineStart_ = true;
};
