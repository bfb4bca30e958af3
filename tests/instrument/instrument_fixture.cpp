// Private runtime directory, lock-holding child processes and the started layer for each test.
#include "instrument_fixture.h"

#include "instrument/instrument_lifecycle.h"
#include "instrument/port_backend.h"
#include "platform/clock.h"
#include "platform/named_lock.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace k740::test {

// The TempDir is a function-local static, so it is created on the first call only and every test
// in the process shares one directory; later calls just set the variable to the same path again.
void UsePrivateRuntimeDirectory() {
    static const TempDir runtime("instrument");
    ASSERT_FALSE(runtime.Path().empty());
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
}

LockHolderProcess::LockHolderProcess(const std::string& lock_name) {
    int ready[2], release[2];
    // If either pipe cannot be made the constructor returns with pid_ still -1, so no child exists
    // and the destructor only skips both steps.
    if (pipe(ready) != 0 || pipe(release) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        close(release[1]);
        NamedLock lock(lock_name);
        // The child sends one byte saying whether it got the lock, 1 or 0, and then blocks on the
        // release pipe, keeping the lock for as long as the parent keeps the write end open.
        const char ok = lock.TryLock() ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        // _exit skips the atexit handlers and static destructors the child inherited from the test
        // process.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_fd_ = release[1];
    char ok = 0;
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    EXPECT_EQ(ok, 1) << "child could not take " << lock_name;
}

LockHolderProcess::~LockHolderProcess() {
    // Closing the write end gives the child end-of-file, so its read returns and it exits; waitpid
    // then waits for that exit.
    if (release_fd_ >= 0)
        close(release_fd_);
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
}

void InstrumentTest::SetUp() {
    UsePrivateRuntimeDirectory();
    // Every look at the clock moves it on, so the loader's waits end at once.
    SetCentisecondSource([] {
        // The counter is static inside the lambda, so it keeps counting across tests rather than
        // restarting at zero.
        static uint32_t now = 0;
        return now += 1;
    });
    // The fake is attached before start-up so that the layer's start-up traffic reaches it;
    // ClearLogs then drops that traffic, so each test sees only what its own calls cause.
    AttachZulepbDevice(&port);
    InstrumentStartUp();
    port.ClearLogs();
}

void InstrumentTest::TearDown() {
    // Shut-down runs while the fake is still attached, and only then are the port and the clock
    // source taken away.
    InstrumentShutDown();
    AttachZulepbDevice(nullptr);
    SetCentisecondSource({});
}

FakeInstrument& InstrumentTest::AddInstrument(int address) {
    // emplace builds a fresh FakeInstrument in that slot and replaces any earlier one at the same
    // address.
    port.instruments[address].emplace();
    port.instruments[address]->eeprom = GoodCalibration();
    return *port.instruments[address];
}

} // namespace k740::test
