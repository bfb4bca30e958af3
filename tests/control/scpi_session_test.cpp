// The SCPI core: splitting lines, finding headers in short and long form, the error queue and a
// session's handling of lines, bad input and a command that waits.
#include "control/common_commands.h"
#include "control/control_session.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

using Clock = ControlSession::Clock;

TEST(ScpiLine, SplitsUnitsHeadersAndArguments) {
    // The line holds four units: an absolute long-form command, a relative query, a common
    // command, and a command with a quoted argument using doubled quotes followed by a
    // single-quoted argument that contains ';'. The trailing \r is not part of any unit.
    const ScpiLine line =
        ParseScpiLine(" :CHANnel2:SCALe 0.5 ; scal? ;*idn?;:SAVE:IMAG \"a \"\"b\"\".png\" ,'x;y'\r");
    ASSERT_FALSE(line.syntaxError) << line.errorDetail;
    ASSERT_EQ(line.units.size(), 4u);
    EXPECT_EQ(line.units[0].nodes, (std::vector<std::string>{"CHANnel2", "SCALe"}));
    EXPECT_TRUE(line.units[0].absolute);
    EXPECT_FALSE(line.units[0].query);
    ASSERT_EQ(line.units[0].arguments.size(), 1u);
    EXPECT_EQ(line.units[0].arguments[0].text, "0.5");
    EXPECT_EQ(line.units[1].nodes, (std::vector<std::string>{"scal"}));
    // A relative header is stored as written. The session tests show it is resolved against the
    // path of the unit before it (":chan2:scal 0.5;SCALE?").
    EXPECT_FALSE(line.units[1].absolute);
    EXPECT_TRUE(line.units[1].query);
    // A common command counts as absolute.
    EXPECT_EQ(line.units[2].nodes, (std::vector<std::string>{"*idn"}));
    EXPECT_TRUE(line.units[2].absolute);
    ASSERT_EQ(line.units[3].arguments.size(), 2u);
    // Inside double quotes, a doubled quote becomes one quote character.
    EXPECT_EQ(line.units[3].arguments[0].text, "a \"b\".png");
    EXPECT_TRUE(line.units[3].arguments[0].quoted);
    // A ';' inside single quotes does not split the line into units.
    EXPECT_EQ(line.units[3].arguments[1].text, "x;y");
}

TEST(ScpiLine, MalformedLinesAreSyntaxErrors) {
    for (const char* text : {":", "::CHAN", "CHAN1:", "1CHAN", "CHAN1 SCAL 1 2", "*", "*1",
                             ":TRIG:LEV 1,", ":SAVE:IMAG \"open", "A?B", ":TRIG:LEV ,1",
                             "CHAN\x01", ":X \"a\x02\"", ":X a\xff", "CHAN1 a\"b"}) {
        EXPECT_TRUE(ParseScpiLine(text).syntaxError) << text;
    }
    // An empty line, empty units, a trailing ';', spaces around commas, and underscores or digits
    // inside a header are all accepted.
    for (const char* text : {"", " ;; ", "*RST;", ":A:B? 1, 2 ,3", "a_b1:c"}) {
        EXPECT_FALSE(ParseScpiLine(text).syntaxError) << text;
    }
}

TEST(ScpiLine, NumbersAndMnemonics) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Signs, a leading dot and exponents are accepted. inf, nan, overflowing values, hex, attached
    // units, empty text, a doubled sign and a bare exponent are all refused.
    for (const Case& c : {Case{"1", true, 1}, Case{"+2.5", true, 2.5}, Case{"-1e-3", true, -1e-3},
                          Case{".5", true, 0.5}, Case{"1E3", true, 1000}, Case{"inf", false, 0},
                          Case{"nan", false, 0}, Case{"1e999", false, 0}, Case{"0x10", false, 0},
                          Case{"1V", false, 0}, Case{"", false, 0}, Case{"--1", false, 0},
                          Case{"1e", false, 0}}) {
        // The value is seeded with −99 and compared only when parsing succeeds.
        double value = -99;
        EXPECT_EQ(ParseScpiNumber(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    // A header matches either its upper-case short form or its whole long form, in any case, but
    // nothing in between: "posi" and "po" both fail.
    EXPECT_TRUE(MnemonicMatches("POSitive", "pos"));
    EXPECT_TRUE(MnemonicMatches("POSitive", "Positive"));
    EXPECT_FALSE(MnemonicMatches("POSitive", "posi"));
    EXPECT_FALSE(MnemonicMatches("POSitive", "po"));
    EXPECT_TRUE(MnemonicMatches("HT", "ht"));
}

TEST(ErrorQueue, KeepsOrderAndMarksOverflow) {
    ErrorQueue queue;
    EXPECT_EQ(queue.Pop(), "0,\"No error\"");
    queue.Push(kScpiUndefinedHeader, ":FOO \"x\"");
    // The detail follows "; " inside the quoted message, and every quote in it is doubled.
    EXPECT_EQ(queue.Pop(), "-113,\"Undefined header; :FOO \"\"x\"\"\"");
    for (int i = 0; i < 15; ++i)
        queue.Push(kScpiDataOutOfRange);
    // 15 pushes fill the queue to kErrorQueueCapacity. The first capacity − 1 entries keep their
    // own errors, and the last slot reads -350 Queue overflow.
    EXPECT_EQ(queue.Size(), kErrorQueueCapacity);
    for (size_t i = 0; i + 1 < kErrorQueueCapacity; ++i)
        EXPECT_EQ(queue.Pop(), "-222,\"Data out of range\"");
    EXPECT_EQ(queue.Pop(), "-350,\"Queue overflow\"");
    EXPECT_EQ(queue.Pop(), "0,\"No error\"");
}

// A table with the common commands and a channel scale kept in a plain variable.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset callback puts scale_ back to {1, 1}, which is what the *RST line in the first
        // session test relies on.
        AddCommonCommands(
            table_, [] { return InstrumentIdentity{"k740", "DSO, two channels", "7", "0.1"}; },
            [this] { scale_ = {1, 1}; });
        // "#" stands for a numeric suffix that reaches the handler as suffixes[0]. The checks run
        // in a fixed order: argument count, then number type, then channel range, then value
        // range. The first failing check decides the error, and nothing is stored until every
        // check passes.
        table_.Add(
            ":CHANnel#:SCALe",
            [this](const ScpiCall& call) {
                double v = 0;
                if (const int e = call.Expect(1))
                    return ScpiOutcome::Error(e);
                if (const int e = call.Number(0, v))
                    return ScpiOutcome::Error(e);
                const int ch = call.suffixes[0];
                if (ch < 1 || ch > 2)
                    return ScpiOutcome::Error(kScpiUndefinedHeader);
                if (v <= 0 || v > 10)
                    return ScpiOutcome::Error(kScpiDataOutOfRange);
                scale_[ch - 1] = v;
                return ScpiOutcome::Done();
            },
            [this](const ScpiCall& call) {
                // std::to_string prints six decimals, which is why replies read "0.500000".
                return ScpiOutcome::Reply(std::to_string(scale_[call.suffixes[0] - 1]));
            });
        // WAIT has only a query. Its deadline is 10 s after the clock's zero time point, which is
        // the default now that Send uses. The poll answers "1" once arrived_ is set, "0" once the
        // deadline has passed, and otherwise nullopt to keep waiting.
        table_.Add(":ACQuire:WAIT", {}, [this](const ScpiCall&) {
            return ScpiOutcome::Wait({Clock::time_point{} + std::chrono::seconds(10),
                                      [this](bool expired) -> std::optional<std::string> {
                                          if (arrived_)
                                              return "1";
                                          if (expired)
                                              return "0";
                                          return std::nullopt;
                                      }});
        });
    }
    std::string Send(const std::string& bytes, Clock::time_point now = {}) {
        session_.Receive(bytes, now);
        return session_.TakeOutput();
    }

    CommandTable table_;
    std::array<double, 2> scale_{1, 1};
    bool arrived_ = false;
    ControlSession session_{table_};
};

TEST_F(SessionTest, RunsLinesWithShortLongAndRelativeHeaders) {
    // The comma inside the model field comes back as a space, so the reply still has exactly four
    // comma-separated fields.
    EXPECT_EQ(Send("*idn?\n"), "k740,DSO  two channels,7,0.1\n");
    EXPECT_EQ(Send(":chan2:scal 0.5;SCALE?\r\n"), "0.500000\n");
    // A header without a suffix acts as suffix 1.
    EXPECT_EQ(Send(":CHANNEL:SCALE?;:CHAN2:SCAL?\n"), "1.000000;0.500000\n");
    // A line arriving in pieces runs once it is whole.
    EXPECT_EQ(Send(":CHAN1:SC"), "");
    // Two lines arrive in one call. The completed set gives no output, and *OPC? answers 1.
    EXPECT_EQ(Send("AL 2\n*OPC?\n"), "1\n");
    EXPECT_EQ(scale_[0], 2);
    EXPECT_EQ(Send("*RST;*WAI;:SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_EQ(scale_[0], 1);
}

TEST_F(SessionTest, BadCommandsQueueErrorsAndChangeNothing) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Each bad line gives no output and queues exactly one error naming its header; a second
    // SYST:ERR? then shows the queue empty again.
    const Case cases[] = {
        {":CHAN1:SCAL 20", "-222,\"Data out of range; :CHAN1:SCAL\""},
        {":CHAN1:SCAL abc", "-104,\"Data type error; :CHAN1:SCAL\""},
        {":CHAN1:SCAL", "-109,\"Missing parameter; :CHAN1:SCAL\""},
        {":CHAN1:SCAL 1,2", "-108,\"Parameter not allowed; :CHAN1:SCAL\""},
        {":CHAN3:SCAL 1", "-113,\"Undefined header; :CHAN3:SCAL\""},
        {":CHAN123456:SCAL 1", "-113,\"Undefined header; :CHAN123456:SCAL\""},
        {":CHANN1:SCAL 1", "-113,\"Undefined header; :CHANN1:SCAL\""},
        {":FOO:BAR?", "-113,\"Undefined header; :FOO:BAR?\""},
        {"*IDN", "-113,\"Undefined header; *IDN\""},
        {":CHAN1:SCAL \"1\"", "-104,\"Data type error; :CHAN1:SCAL\""},
        {":CHAN1:SCAL 1 1", "-102,\"Syntax error; ',' expected between arguments\""},
        {"\x01\xfe\xff garbage", "-102,\"Syntax error; header expected\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(std::string(c.line) + "\n"), "") << c.line;
        EXPECT_EQ(Send(":SYST:ERR?\n"), std::string(c.error) + "\n") << c.line;
        EXPECT_EQ(Send(":SYST:ERR?\n"), "0,\"No error\"\n") << c.line;
        EXPECT_EQ(scale_, (std::array<double, 2>{1, 1})) << c.line;
    }
    // An error ends its line: what follows it is not run.
    EXPECT_EQ(Send(":CHAN1:SCAL 20;:CHAN2:SCAL 3\n"), "");
    EXPECT_EQ(scale_[1], 1);
    EXPECT_EQ(Send("*CLS;:SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_FALSE(session_.Closed());
}

TEST_F(SessionTest, AnOverlongLineClosesTheConnection) {
    // Exactly kMaxControlLine bytes without a newline are still accepted. One more byte closes the
    // session, and after that input is ignored and nothing is answered.
    const std::string almost(kMaxControlLine, 'A');
    session_.Receive(almost, {});
    EXPECT_FALSE(session_.Closed());
    session_.Receive("\n*IDN?\n", {});
    EXPECT_FALSE(session_.Closed());
    EXPECT_EQ(session_.TakeOutput(), "k740,DSO  two channels,7,0.1\n");
    session_.Receive(almost, {});
    session_.Receive("A", {});
    EXPECT_TRUE(session_.Closed());
    session_.Receive("\n*IDN?\n", {});
    EXPECT_EQ(session_.TakeOutput(), "");
}

TEST_F(SessionTest, AWaitingCommandHoldsTheLaterOnesInOrder) {
    const Clock::time_point start{};
    // Everything after the wait is held: the query in the same line, the next line's set and
    // *OPC?. The query therefore still reads 1 before the set to 3 runs.
    EXPECT_EQ(Send(":ACQ:WAIT?;:CHAN1:SCAL?\n:CHAN1:SCAL 3\n*OPC?\n", start), "");
    EXPECT_TRUE(session_.Waiting());
    EXPECT_EQ(scale_[0], 1); // held behind the wait
    arrived_ = true;
    session_.Resume(start + std::chrono::seconds(1));
    EXPECT_EQ(session_.TakeOutput(), "1;1.000000\n1\n");
    EXPECT_EQ(scale_[0], 3);
    EXPECT_FALSE(session_.Waiting());

    arrived_ = false;
    EXPECT_EQ(Send(":ACQ:WAIT?\n", start), "");
    // At 9 s the deadline has not passed, so the wait goes on. Resuming at the deadline the
    // session reports gives the time-out answer 0.
    session_.Resume(start + std::chrono::seconds(9));
    EXPECT_EQ(session_.TakeOutput(), "");
    ASSERT_TRUE(session_.Deadline().has_value());
    session_.Resume(*session_.Deadline());
    EXPECT_EQ(session_.TakeOutput(), "0\n");
}

} // namespace
} // namespace k740
