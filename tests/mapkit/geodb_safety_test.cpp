// The geographic database keeps what it held through full disks, failing
// writes and killed processes: every change is done whole or not at all,
// opening repairs what a write cut short, readers work beside a writer, and
// area searches cross the 180th meridian.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "geodb_fixture.h"

using namespace PYX_GeoDB;
using namespace PYX_GeoDB::detail;
using namespace geodbtest;

namespace {

// Builds a database named "Geo" that is not yet open, since nothing reaches the disk until
// SetDBName. With ReadOnly true it becomes a reader, which the tests below show opening beside a
// writer and refusing every change.
std::unique_ptr<TGeoDB> NewDB(bool ReadOnly = false)
{
    auto db = std::make_unique<TGeoDB>(nullptr);
    db->SetName("Geo");
    db->SetReadOnly(ReadOnly);
    return db;
}

// Everything a database holds, item by item in identifier order, read back
// through every path: the record, the points, the BLOB bytes and meta block.
struct TItem {
    TgdbData Rec;
    TgdbPolygon Points;
    std::string Bytes;
    TMetaInfo Meta;
    // The defaulted equality compares every field, so two items match only when record, points,
    // BLOB bytes and meta block all agree.
    friend bool operator==(const TItem&, const TItem&) = default;
};
struct TState {
    std::vector<TItem> Items;
    TgdbHeader Header;
    friend bool operator==(const TState&, const TState&) = default;
};

TState ReadState(TGeoDB& db)
{
    TState s;
    s.Header = db.GetHeader();
    // Entries are numbered from 1 through GetNumEntries inclusive.
    for (int32_t e = 1; e <= db.GetNumEntries(); ++e) {
        TItem it;
        it.Rec = db.GetSumdata(e);
        // Each read also checks that the identifier index leads back to the same entry number.
        EXPECT_EQ(db.SearchForItemID(it.Rec.ItemID), e);
        db.RetrievePolygon(e, it.Points);
        vcl::TMemoryStream m;
        // For an item without a BLOB, RetrieveBLOB returns false and Bytes stays empty, so such
        // items still compare equal.
        if (db.RetrieveBLOB(e, it.Meta, m)) it.Bytes.assign(m.Bytes().begin(), m.Bytes().end());
        s.Items.push_back(std::move(it));
    }
    // Sorting by ItemID makes two states equal even when the same items sit under different entry
    // numbers.
    std::sort(s.Items.begin(), s.Items.end(),
              [](const TItem& a, const TItem& b) { return a.Rec.ItemID < b.Rec.ItemID; });
    return s;
}

// Opens as Want, or as Or; with Prefix, also as Or cut after any of the
// items it adds to Want.
::testing::AssertionResult OpensAs(const std::string& Path, const TState& Want, const TState* Or = nullptr,
                                   bool Prefix = false, bool Reader = false)
{
    // With Reader true the check opens read-only, so checking a half-written database repairs
    // nothing before its contents are compared.
    auto db = NewDB(Reader);
    try {
        // An open that throws becomes a failed assertion carrying the message, instead of an
        // exception that aborts the whole test.
        db->SetDBName(Path);
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "does not open: " << e.what();
    }
    // Index consistency is checked first; a broken index makes the state comparison meaningless.
    if (auto r = IndexesConsistent(*db); !r) return r;
    const TState got = ReadState(*db);
    if (got == Want || (Or && got == *Or)) return ::testing::AssertionSuccess();
    // The prefix case works like this: with Want holding 9 items and Or holding 49, a state of 20
    // items passes only if those 20 equal Or's first 20 in identifier order, meaning some of the
    // batch's calls landed whole.
    if (Or && Prefix && got.Items.size() >= Want.Items.size() && got.Items.size() <= Or->Items.size() &&
        std::equal(got.Items.begin(), got.Items.end(), Or->Items.begin()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << got.Items.size() << " items (want " << Want.Items.size()
                                         << (Or ? " or " + std::to_string(Or->Items.size()) : std::string()) << ")";
}

class GeoDBSafetyTest : public GeoDBTest {
public:
    // Resets injection with count 0, which every test here uses to mean no fault. This keeps a
    // fault armed by a test from reaching the fixture's own teardown.
    void TearDown() override
    {
        SetIoFault(0, TFaultMode::Fail);
        GeoDBTest::TearDown();
    }

    // A small database of every kind, with an old block to compact.
    void MakeBase(const std::string& Name)
    {
        auto db = NewDB();
        db->SetDBName(P(Name));
        // LazyWrite batches the adds. The river replaced below leaves its old block behind for the
        // compaction operation to reclaim.
        db->SetLazyWrite(true);
        for (int i = 0; i < 6; ++i) db->AddTown("town " + std::to_string(i), 45000, i, {float(i), float(-i)}, 0, 0, 0);
        db->AddRiver("river", {{1, 2}, {3, 4}, {5, 6}}, 45000, 0, 0, 0, 0, 0, 0, 0, 0);
        db->AddLake("lake", {{10, 10}, {11, 10}, {11, 11}}, 45000, 0, 0, 0, 0, 0, 0, 0, 0);
        TMetaInfo m;
        m.Caption = "caption";
        db->AddBLOB("blob", 45000, 0, 1, 2, 3, 4, 0, 0, 0, m, "0123456789", 10);
        db->ReplaceRiver(7, "river", {{1, 2}, {3, 5}}, 45000, 0, 0, 0, 0, 0, 0, 0, 0);
        // Closing before returning leaves complete files on disk for CopyBase to copy.
        db->Close();
    }
    void CopyBase(const std::string& From, const std::string& To)
    {
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            // Removes both the target's files and its dot-prefixed temporaries, so nothing a
            // previous faulted run left behind leaks into the next copy.
            if (name.rfind(To + ".", 0) == 0 || name.rfind("." + To + ".", 0) == 0) std::filesystem::remove(e.path());
        }
        // Copies only the extensions that exist for the source.
        for (const std::string& ext : Exts)
            if (Exists(P(From + ext))) std::filesystem::copy_file(P(From + ext), P(To + ext));
    }
    TState StateOf(const std::string& Name)
    {
        // Opens as a writer, so any repair opening performs is done before the state is read.
        auto db = NewDB();
        db->SetDBName(P(Name));
        return ReadState(*db);
    }
};

struct TOp {
    const char* Name;
    std::function<void(TGeoDB&, const std::string& Dir)> Run;
    bool Atomic;         // a failed call leaves exactly the state before it
    bool Prefix = false; // a sequence of calls: a failure keeps those before it
};

const std::vector<TOp>& Ops()
{
    // The list is built once on first use and shared by both fault tests; each entry runs against
    // the copy of "base".
    static const std::vector<TOp> ops = {
        {"add a town", [](TGeoDB& db, const std::string&) { db.AddTown("new", 45001, 0, {7, 8}, 0, 0, 0); }, true},
        {"add a river",
         [](TGeoDB& db, const std::string&) {
             db.AddRiver("new river", {{1, 1}, {2, 2}, {3, 1}}, 45001, 0, 0, 0, 0, 0, 0, 0, 0);
         },
         true},
        {"store a BLOB from a file with a stored path",
         [](TGeoDB& db, const std::string& dir) {
             // The source file is written by each test that uses these operations before the loop
             // starts.
             db.AddBLOB(dir + "source.bin", "picture", "stored/picture.bin", 0, 0, 1, 2, 3, 4, 0, 0, 0, TMetaInfo{});
         },
         true},
        {"replace a river",
         [](TGeoDB& db, const std::string&) {
             db.ReplaceRiver(7, "changed", {{9, 9}, {8, 8}}, 45002, 0, 0, 0, 0, 0, 0, 0, 0);
         },
         true},
        {"replace a town",
         [](TGeoDB& db, const std::string&) { db.ReplaceTown(2, "moved", 45002, 0, {50, 60}, 0, 0, 0); }, true},
        {"update a record",
         [](TGeoDB& db, const std::string&) {
             // A read-modify-write of entry 3: only the name and LatLow change from the stored
             // record.
             TgdbData d = db.GetSumdata(3);
             d.Name = "renamed";
             d.LatLow = -30;
             db.UpdateBasicData(3, d);
         },
         true},
        {"delete an entry in the middle", [](TGeoDB& db, const std::string&) { db.DeleteData(2); }, true},
        {"delete the last entry", [](TGeoDB& db, const std::string&) { db.DeleteData(db.GetNumEntries()); }, true},
        {"update a meta block",
         [](TGeoDB& db, const std::string&) {
             TMetaInfo m;
             m.Keywords = "new keywords";
             db.UpdateMetaInfo(9, m);
         },
         true},
        {"set the description", [](TGeoDB& db, const std::string&) { db.SetDescription("described"); }, true},
        {"compact the data file", [](TGeoDB& db, const std::string&) { db.GarbageCollection(); }, false},
        {"load under LazyWrite",
         [](TGeoDB& db, const std::string&) {
             // Forty adds are batched under LazyWrite and flushed when it is switched off. A
             // failure part-way may keep some of the adds, which is why this entry sets Prefix.
             db.SetLazyWrite(true);
             for (int i = 0; i < 40; ++i)
                 db.AddRiver("load " + std::to_string(i), {{float(i), 1}, {float(i), 2}}, 45003, 0, 0, 0, 0, 0, 0, 0,
                             0);
             db.SetLazyWrite(false);
         },
         false, true},
    };
    return ops;
}

} // namespace

// ---------------------------------------------------------------------------
// What a write cut short leaves behind

TEST_F(GeoDBSafetyTest, PartialSummaryRecordIsCutAndEverythingBeforeItKept)
{
    {
        // The inner block destroys the writer, so the files are complete before their state is
        // captured.
        auto db = NewDB();
        db->SetDBName(P("db"));
        db->SetLazyWrite(true);
        for (int i = 0; i < 1000; ++i)
            db->AddTown("t" + std::to_string(i), 45000, i, {float(i % 90), float(i % 180)}, 0, 0, 0);
    }
    const TState before = StateOf("db");
    Bytes sum = ReadFile(P("db.pyxgds"));
    // Appends a single stray byte to the summary file, as a write cut off after its first byte
    // would.
    sum.push_back(0x42);
    WriteFile(P("db.pyxgds"), sum);

    // A reader sees everything and changes nothing.
    auto files = Snapshot();
    {
        auto r = NewDB(true);
        r->SetDBName(P("db"));
        EXPECT_EQ(ReadState(*r), before);
        // The reader reports the fragment but, as the snapshot comparison checks, leaves the file
        // as it found it.
        EXPECT_NE(r->GetRecoveryReport().find("partial summary record of 1 byte"), std::string::npos);
    }
    EXPECT_EQ(Snapshot(), files);

    auto db = NewDB();
    db->SetDBName(P("db"));
    EXPECT_EQ(db->GetNumEntries(), 1000);
    // A writer reports the repair exactly once and cuts the file.
    EXPECT_EQ(db->GetRecoveryReport(), "cut off a partial summary record of 1 byte\n");
    EXPECT_EQ(ReadState(*db), before);
    // Only the appended byte is removed; the 1000 records before it remain.
    EXPECT_EQ(ReadFile(P("db.pyxgds")).size(), 120000u);
    db.reset();
    auto again = NewDB();
    again->SetDBName(P("db"));
    // A second open finds nothing to repair, so the cut was written to disk, not just applied in
    // memory.
    EXPECT_EQ(again->GetRecoveryReport(), "");
}

TEST_F(GeoDBSafetyTest, EntriesWhoseDataIsMissingAreDropped)
{
    {
        auto db = NewDB();
        db->SetDBName(P("db"));
        db->AddTown("kept town", 45000, 0, {1, 2}, 0, 0, 0);
        db->AddRiver("kept river", {{1, 1}, {2, 2}}, 45000, 0, 0, 0, 0, 0, 0, 0, 0);
        db->AddRiver("cut river", {{3, 3}, {4, 4}}, 45000, 0, 0, 0, 0, 0, 0, 0, 0);
        db->AddBLOB("cut blob", 45000, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, "abc", 3);
    }
    // The data file lost its tail (the last river's second point and the BLOB).
    ASSERT_EQ(::truncate(P("db.pyxgdd").c_str(), 260 + 16 + 8), 0);
    auto db = NewDB();
    db->SetDBName(P("db"));
    // Entries 3 and 4 point past the truncated data file and are dropped; the first two survive.
    ASSERT_EQ(db->GetNumEntries(), 2);
    EXPECT_EQ(db->GetSumdata(1).Name, "kept town");
    EXPECT_EQ(db->GetSumdata(2).Name, "kept river");
    EXPECT_EQ(db->GetRecoveryReport(), "dropped 2 entries whose data lies past the end of the data file\n");
    EXPECT_TRUE(IndexesConsistent(*db));
    // Identifiers are not given out again.
    EXPECT_EQ(db->AddTown("next", 0, 0, {0, 0}, 0, 0, 0), 3);
    // Its identifier is 5, not 3: identifiers 3 and 4 were handed out before the drop and stay
    // used.
    EXPECT_EQ(db->GetSumdata(3).ItemID, 5);
}

TEST_F(GeoDBSafetyTest, LeftoverTemporariesOfGoneProcessesAreRemoved)
{
    MakeBase("db");
    // The child exits at once and waitpid reaps it, so its pid names no live process when the
    // temporaries are made.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".db.pyxgi0." + std::to_string(gone) + ".3.tmp";
    const std::string deadNew = ".db.pyxgdd.new." + std::to_string(gone) + ".0.tmp";
    // The parent of the test process is still alive, so its temporary must survive.
    const std::string alive = ".db.pyxgi1." + std::to_string(::getppid()) + ".3.tmp";
    // This file belongs to another database name and is left alone even though its process is
    // gone.
    const std::string other = ".other.pyxgi0." + std::to_string(gone) + ".3.tmp";
    for (const std::string& f : {dead, deadNew, alive, other}) WriteFile(P(f), Bytes(100, 1));
    auto db = NewDB();
    db->SetDBName(P("db"));
    EXPECT_FALSE(Exists(P(dead)));
    EXPECT_FALSE(Exists(P(deadNew)));
    EXPECT_TRUE(Exists(P(alive)));
    EXPECT_TRUE(Exists(P(other)));
    // The two removed files hold 100 bytes each, which gives the 200 bytes reported.
    EXPECT_EQ(db->GetRecoveryReport(), "removed 2 leftover temporary files (200 bytes)\n");
}

// ---------------------------------------------------------------------------
// Faults injected at every operation that changes the disk

TEST_F(GeoDBSafetyTest, EveryFailedWriteLeavesTheStateBeforeTheCall)
{
    MakeBase("base");
    WriteFile(P("source.bin"), Bytes{'p', 'i', 'x'});
    const TState base = StateOf("base");
    for (const TOp& op : Ops()) {
        SCOPED_TRACE(op.Name);
        // The reference run: the state after the call and its operations.
        CopyBase("base", "ref");
        int64_t total = 0;
        {
            auto db = NewDB();
            db->SetDBName(P("ref"));
            // The fault count is reset to 0 after the open, as in the faulted runs below, so
            // IoOperations counts only what the call and its Close do.
            SetIoFault(0, TFaultMode::Fail);
            op.Run(*db, dir_);
            db->Close();
            // This count bounds the loop below: every disk operation the call and its Close
            // perform is faulted once.
            total = IoOperations();
        }
        const TState after = StateOf("ref");
        ASSERT_GT(total, 0);
        // Fail breaks one operation only; FailAll breaks operation n and every one after it, like
        // a disk that fills up.
        for (TFaultMode mode : {TFaultMode::Fail, TFaultMode::FailAll}) {
            for (int64_t n = 1; n <= total; ++n) {
                SCOPED_TRACE((mode == TFaultMode::Fail ? "failure at operation " : "full disk from operation ") +
                             std::to_string(n));
                CopyBase("base", "work");
                bool failedInCall = false, failedInClose = false;
                {
                    auto db = NewDB();
                    db->SetDBName(P("work"));
                    // Armed after the open, so operation n is the same operation as in the
                    // reference run.
                    SetIoFault(n, mode);
                    try {
                        op.Run(*db, dir_);
                    } catch (const std::exception&) {
                        failedInCall = true;
                    }
                    // Close runs only when the call returned; it may itself hit the fault while
                    // flushing.
                    if (!failedInCall) {
                        try {
                            db->Close();
                        } catch (const std::exception&) {
                            failedInClose = true;
                        }
                    }
                    // The full disk is lifted inside the block, so the database's destructor runs
                    // without failing writes.
                    if (mode == TFaultMode::FailAll) SetIoFault(0, TFaultMode::Fail);
                }
                SetIoFault(0, TFaultMode::Fail);
                // A reader first: it reads around a change the failure left.
                EXPECT_TRUE(OpensAs(P("work"), base, &after, op.Prefix, true)) << "reader";
                if (!failedInCall && !failedInClose) {
                    // Only the flush of a journal already emptied may fail
                    // unreported: the change was made.
                    EXPECT_TRUE(OpensAs(P("work"), after));
                } else if (failedInCall && op.Atomic) {
                    // An atomic operation whose call threw must leave exactly the base state.
                    EXPECT_TRUE(OpensAs(P("work"), base));
                } else {
                    // For a non-atomic operation, either state may result, or a prefix of the
                    // batch when Prefix is set.
                    EXPECT_TRUE(OpensAs(P("work"), base, &after, op.Prefix));
                }
                if (failedInClose) {
                    // A failure only in Close still has to keep the change, because the call had
                    // already returned.
                    EXPECT_TRUE(OpensAs(P("work"), after));
                }
            }
        }
    }
}

TEST_F(GeoDBSafetyTest, AProcessKilledAtAnyWriteLeavesTheStateBeforeOrAfterTheCall)
{
    MakeBase("base");
    WriteFile(P("source.bin"), Bytes{'p', 'i', 'x'});
    const TState base = StateOf("base");
    for (const TOp& op : Ops()) {
        SCOPED_TRACE(op.Name);
        CopyBase("base", "ref");
        {
            auto db = NewDB();
            db->SetDBName(P("ref"));
            // No Close here: the destructor finishes the reference run, as the child's Close does.
            op.Run(*db, dir_);
        }
        const TState after = StateOf("ref");
        bool finished = false;
        // The loop stops at the first n the child survives, meaning the crash point lies past its
        // last operation. The 999 cap bounds the loop if that never happens.
        for (int64_t n = 1; !finished && n < 1000; ++n) {
            SCOPED_TRACE("killed at operation " + std::to_string(n));
            CopyBase("base", "work");
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child leaves through _exit, so the forked copy never runs the parent's test
            // teardown or destructors.
            if (pid == 0) {
                try {
                    auto db = NewDB();
                    db->SetDBName(P("work"));
                    SetIoFault(n, TFaultMode::Crash);
                    op.Run(*db, dir_);
                    db->Close();
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // A child killed by a signal fails here instead of reading WEXITSTATUS.
            ASSERT_TRUE(WIFEXITED(status));
            finished = WEXITSTATUS(status) == 0;
            if (!finished) {
                // A run that did not finish must end with status 86, not the 3 the child uses when
                // a call throws.
                ASSERT_EQ(WEXITSTATUS(status), 86);
            }
            // A reader reads around what was cut short (before a writer repairs it).
            const auto files = Snapshot();
            EXPECT_TRUE(OpensAs(P("work"), base, &after, op.Prefix, true)) << "reader";
            // The reader must leave every file byte for byte as it found it, even beside an
            // interrupted write.
            EXPECT_TRUE(Snapshot() == files) << "the reader changed a file";
            // Then a writer, which may repair, must also see the state before or after the call.
            EXPECT_TRUE(OpensAs(P("work"), base, &after, op.Prefix));
        }
        EXPECT_TRUE(finished);
    }
}

// A child adds towns one by one and reports each once the call returned;
// killed at a random moment, the database holds those, and at most the one
// whose call was under way.
TEST_F(GeoDBSafetyTest, KillsAtRandomMomentsLoseNoCompletedChange)
{
    // A fixed seed makes the kill times repeatable.
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "kill" + std::to_string(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            auto db = NewDB();
            db->SetDBName(P(name));
            // The loop ends only when the parent kills the child, or when the pipe write fails.
            for (int i = 1;; ++i) {
                db->AddTown("t" + std::to_string(i), 0, i, {float(i % 80), 0}, 0, 0, 0);
                // Every seventh town also replaces an earlier town, for example i of 14 replaces
                // entry 7. Replacing adds no entry, so the entry count still equals the last town
                // number.
                if (i % 7 == 0) db->ReplaceTown(i / 2, "r" + std::to_string(i), 0, i, {1, 1}, 0, 0, 0);
                // i is reported only after both calls have returned, so every reported number is a
                // completed change.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // The child runs for between 60 and 259 ms before it is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + rng() % 200));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // last stays 0 if the child was killed before its first report.
        int last = 0, i;
        while (::read(fds[0], &i, sizeof i) == sizeof i) last = i;
        ::close(fds[0]);
        auto db = NewDB();
        db->SetDBName(P(name));
        EXPECT_TRUE(IndexesConsistent(*db));
        // At least the reported towns exist, and at most one more from a call under way when the
        // kill came.
        EXPECT_GE(db->GetNumEntries(), last);
        EXPECT_LE(db->GetNumEntries(), last + 1);
        // Nothing is deleted, so each identifier equals its entry number.
        for (int32_t e = 1; e <= db->GetNumEntries(); ++e) EXPECT_EQ(db->GetSumdata(e).ItemID, e);
    }
}

// ---------------------------------------------------------------------------
// Readers beside a writer

TEST_F(GeoDBSafetyTest, ReadersOpenBesideOneWriter)
{
    MakeBase("db");
    const TState base = StateOf("db");
    auto writer = NewDB();
    writer->SetDBName(P("db"));
    // Readers open while the writer has it; a second writer does not.
    auto early = NewDB(true);
    early->SetDBName(P("db"));
    EXPECT_TRUE(early->IsReadOnly());
    try {
        NewDB()->SetDBName(P("db"));
        ADD_FAILURE() << "a second writer opened";
    } catch (const EPYXGeoDBError& e) {
        // The refusal must name the component and the database path exactly.
        EXPECT_STREQ(e.what(), ("Component \"Geo\": database \"" + P("db") + "\" is in use.").c_str());
    }
    // A reader keeps the state it opened on; a later one sees the last write.
    writer->AddTown("added", 0, 0, {5, 5}, 0, 0, 0);
    writer->DeleteData(1);
    // The early reader still holds the nine base items, ignoring the add and the delete made after
    // it opened.
    EXPECT_EQ(ReadState(*early), base);
    auto late = NewDB(true);
    late->SetDBName(P("db"));
    EXPECT_EQ(ReadState(*late), ReadState(*writer));
    // A batch under LazyWrite is not there for readers until it is flushed.
    const TState beforeBatch = ReadState(*writer);
    // With LazyWrite on, the five adds stay with the writer until the flush below.
    writer->SetLazyWrite(true);
    for (int i = 0; i < 5; ++i) writer->AddTown("lazy", 0, 0, {1, 1}, 0, 0, 0);
    {
        auto r = NewDB(true);
        r->SetDBName(P("db"));
        EXPECT_EQ(ReadState(*r), beforeBatch);
    }
    // Switching LazyWrite off flushes the batch, after which a new reader must see it.
    writer->SetLazyWrite(false);
    {
        auto r = NewDB(true);
        r->SetDBName(P("db"));
        EXPECT_EQ(ReadState(*r), ReadState(*writer));
        // Nothing can be changed through a reader.
        EXPECT_THROW(r->AddTown("x", 0, 0, {0, 0}, 0, 0, 0), EPYXGeoDBError);
        EXPECT_THROW(r->DeleteData(1), EPYXGeoDBError);
    }
    // A reader of a database that does not exist creates nothing.
    EXPECT_THROW(NewDB(true)->SetDBName(P("missing")), vcl::EInOutError);
    EXPECT_FALSE(Exists(P("missing.pyxgds")));
}

// A reader that opens from the checkpoint in the index files answers as one
// that loads everything.
TEST_F(GeoDBSafetyTest, ReadersFromTheCheckpointAnswerAsFromTheFiles)
{
    std::mt19937 rng(5);
    {
        auto db = NewDB();
        db->SetDBName(P("db"));
        db->SetLazyWrite(true);
        for (int i = 0; i < 3000; ++i) {
            // Latitudes run from -85 to 84.9 and longitudes from -179.5 to 179.4, in tenths of a
            // degree.
            const float lat = float(int(rng() % 1700)) / 10 - 85, lon = float(int(rng() % 3590)) / 10 - 179.5f;
            // Every tenth item is a two-point river, so the area searches cover both points and
            // lines.
            if (i % 10 == 0)
                db->AddRiver("r" + std::to_string(i), {{lat, lon}, {lat + 1, lon + 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            else db->AddTown("t" + std::to_string(i), 0, i, {lat, lon}, 0, 0, 0);
        }
    }
    // The view opens before any change and is checked at the end.
    auto view = NewDB(true);
    view->SetDBName(P("db"));
    // A writer that changes the database makes the checkpoint stale: a reader
    // opened afterwards loads the files.
    auto writer = NewDB();
    writer->SetDBName(P("db"));
    writer->DeleteData(17);
    // Opened after the delete while the writer is still alive; its system information below shows
    // it loaded the files.
    auto loaded = NewDB(true);
    loaded->SetDBName(P("db"));
    auto writerState = ReadState(*writer);
    EXPECT_EQ(ReadState(*loaded), writerState);
    writer.reset();
    // Opened after the writer is gone; its system information below shows it read the checkpoint.
    auto fresh = NewDB(true);
    fresh->SetDBName(P("db"));
    EXPECT_EQ(ReadState(*fresh), writerState);
    auto full = NewDB(); // a writer loads everything
    full->SetDBName(P("db"));
    for (int q = 0; q < 200; ++q) {
        // South edges fall between -85 and 84, west edges between -180 and 179.
        const double s = double(rng() % 170) - 85, w = double(rng() % 360) - 180;
        // Every third query uses a large 40 by 90 degree box, the others a small 3 by 5 box. Odd
        // queries search towns only.
        const double dlat = q % 3 == 0 ? 40 : 3, dlon = q % 3 == 0 ? 90 : 5;
        std::vector<int32_t> a, b;
        fresh->SearchArea(s, s + dlat, w, w + dlon, a, q % 2 ? gitTown : gitUndefined);
        full->SearchArea(s, s + dlat, w, w + dlon, b, q % 2 ? gitTown : gitUndefined);
        EXPECT_EQ(a, b) << q;
    }
    EXPECT_EQ(fresh->SearchForItemID(18), full->SearchForItemID(18));
    // Identifier 17 belonged to the deleted entry 17, so lookups for it find nothing.
    EXPECT_EQ(fresh->SearchForItemID(17), 0);
    std::string info;
    fresh->ReadSystemInformation(info);
    EXPECT_NE(info.find("opened for reading from the checkpoint"), std::string::npos) << info;
    loaded->ReadSystemInformation(info);
    EXPECT_NE(info.find("opened for reading\n"), std::string::npos) << info;
    EXPECT_EQ(fresh->SearchData("t2999"), full->SearchData("t2999"));
    EXPECT_TRUE(IndexesConsistent(*fresh));
    // The first reader still sees the state it opened on.
    EXPECT_EQ(view->GetNumEntries(), 3000);
    // The first reader still has entry 17 with identifier 17, although the delete made after it
    // opened removed that item.
    EXPECT_EQ(view->GetSumdata(17).ItemID, 17);
}

// Another process changes items while readers open again and again: each
// reader sees whole items of one completed write.
TEST_F(GeoDBSafetyTest, ReadersInOtherProcessesNeverSeeHalfAnItem)
{
    {
        auto db = NewDB();
        db->SetDBName(P("db"));
        db->SetLazyWrite(true);
        // Each river starts with version 0 in its name, both points at longitude i, and AttrInt1
        // set to i.
        for (int i = 0; i < 50; ++i) db->AddRiver("v0", {{0, float(i)}, {0, float(i)}}, 0, i, 0, 0, 0, 0, 0, 0, 0);
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each item's name and its points carry the same version.
        auto db = NewDB();
        db->SetDBName(P("db"));
        for (int v = 1;; ++v) {
            // The entry cycles through all 50: v of 1 picks entry 2, and v of 49 picks entry 50.
            const int32_t e = 1 + v % 50;
            const int32_t attr = db->GetSumdata(e).AttrInt1;
            // The name and the latitude of both points carry version v, and the longitude repeats
            // AttrInt1. A reader can therefore tell a half-written item by comparing them.
            db->ReplaceRiver(e, "v" + std::to_string(v), {{float(v), float(attr)}, {float(v), float(attr)}}, 0, attr, 0,
                             0, 0, 0, 0, 0, 0);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    int readers = 0;
    for (;;) {
        const auto spent = std::chrono::steady_clock::now() - start;
        // Reading stops once 1.5 s have passed and at least 3 readers have run, or after 20 s at
        // most.
        if ((spent > std::chrono::milliseconds(1500) && readers >= 3) || spent > std::chrono::seconds(20)) break;
        auto r = NewDB(true);
        try {
            r->SetDBName(P("db"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            break;
        }
        ++readers;
        ASSERT_EQ(r->GetNumEntries(), 50);
        for (int32_t e = 1; e <= 50; ++e) {
            TgdbData d = r->GetSumdata(e);
            TgdbPolygon p;
            ASSERT_TRUE(r->RetrievePolygon(e, p));
            ASSERT_EQ(p.size(), 2u);
            // The name's version must equal the latitude of the points, so both must come from the
            // same replace.
            EXPECT_EQ(d.Name, "v" + std::to_string(int(p[0].Lat)));
            // The longitude must equal AttrInt1, so points and record must come from the same
            // item.
            EXPECT_EQ(p[0].Long, float(d.AttrInt1));
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_GT(readers, 3);
    auto db = NewDB();
    db->SetDBName(P("db"));
    EXPECT_EQ(db->GetNumEntries(), 50);
    EXPECT_TRUE(IndexesConsistent(*db));
}

// ---------------------------------------------------------------------------
// Area searches across the 180th meridian

TEST_F(GeoDBSafetyTest, AreasWhoseWestEdgeLiesEastOfTheEastEdgeCrossTheDateLine)
{
    auto db = NewDB();
    db->SetDBName(P("db"));
    db->AddTown("Suva", 0, 0, {-18.1f, 178.4f}, 0, 0, 0);         // 1
    db->AddTown("Apia", 0, 0, {-13.8f, -171.8f}, 0, 0, 0);        // 2
    db->AddTown("Greenwich", 0, 0, {51.5f, 0}, 0, 0, 0);          // 3
    db->AddTown("On the line", 0, 0, {0, 180}, 0, 0, 0);          // 4
    db->AddTown("Also on it", 0, 0, {0, -180}, 0, 0, 0);          // 5
    db->AddRiver("Wide", {{-20, -10}, {-15, 10}}, 0, 0, 0, 0, 0, 0, 0, 0, 0); // 6
    const struct {
        double S, N, W, E;
        std::vector<int32_t> Want;
    } cases[] = {
        {-30, 30, 170, -170, {1, 2, 4, 5}},
        {-30, 30, 178.4, -171.8, {1, 2, 4, 5}}, // closed intervals
        {-30, 30, 179, -179, {4, 5}},
        {-30, 30, 170, 180, {1, 4}},             // an ordinary box
        {-30, 60, 5, -5, {1, 2, 4, 5, 6}},       // nearly the whole world, but not Greenwich
        {-30, 60, -5, 5, {3, 6}},
        {30, -30, 170, -170, {}},                // south above north finds nothing
    };
    // A west edge greater than the east edge wraps through 180. For example, W 170 and E -170 take
    // Suva at 178.4, Apia at -171.8 and both towns on the line, but not Greenwich at 0.
    for (const auto& c : cases) {
        std::vector<int32_t> got;
        db->SearchArea(c.S, c.N, c.W, c.E, got);
        EXPECT_EQ(got, c.Want) << c.S << " " << c.N << " " << c.W << " " << c.E;
    }
    // The same from a reader's checkpoint.
    db->Close();
    auto r = NewDB(true);
    r->SetDBName(P("db"));
    for (const auto& c : cases) {
        std::vector<int32_t> got;
        r->SearchArea(c.S, c.N, c.W, c.E, got);
        EXPECT_EQ(got, c.Want) << c.S << " " << c.N << " " << c.W << " " << c.E;
    }
}
