// A second program on a run, for the tests that need two processes.
//   run_writer lock <run>                      holds the run's lock, says "held", waits for stdin to close
//   run_writer probe <dictionary> <run>        opens the run once and prints the result code
//   run_writer read <run>                      at a line on stdin, begins a read of the run's data file and
//                                              says "reading"; ends the read when stdin closes
//   run_writer write <dictionary> <run> <tag> <rounds> <per round>
//       each round: opens the run (waiting while another program holds it), stores the round's objects
//       named "<tag> <round> <i>" in one transaction, commits and closes
#include "TestClasses.h"

#include "platform/objdb/PtRunLock.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int Write(PtDictionary* dictionary, const char* run, const std::string& tag, int rounds, int perRound) {
    PtBase db;
    db.ConnectDatabase("LOCAL");
    for (int round = 0; round < rounds; ++round) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int16 code;
        while ((code = db.OpenDatabase(run, 2, dictionary)) == PtRunInUse &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (code != PtOK) {
            std::printf("open %d\n", code);
            return 1;
        }
        if ((code = db.BeginTransaction()) != PtOK) {
            std::printf("begin %d\n", code);
            return 1;
        }
        for (int i = 0; i < perRound; ++i) {
            auto* thing = new TThing();
            thing->name = (tag + " " + std::to_string(round) + " " + std::to_string(i)).c_str();
            thing->value = round * 1000 + i;
            code = thing->AssignToDatabase(&db);
            if (code == PtOK)
                code = thing->Store();
            thing->Release();
            if (code != PtOK) {
                std::printf("store %d\n", code);
                return 1;
            }
        }
        if ((code = db.CommitTransaction()) != PtOK || (code = db.CloseDatabase()) != PtOK) {
            std::printf("commit %d\n", code);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    InitDatabaseLibrary({&TBase::classInfo, &TThing::classInfo, &TOther::classInfo, &TRunTime::classInfo,
                         &TEmpty::classInfo, &TWithRef::classInfo});
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lock" && argc == 3) {
        PtRunLock lock;
        int16 code = lock.Lock(argv[2]);
        std::printf(code == PtOK ? "held\n" : "lock %d\n", code);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return code == PtOK ? 0 : 1;
    }
    if (mode == "read" && argc == 3) {
        // Another program in the middle of reading the run: while the run keeps a rollback journal, this
        // holds off its commits.
        sqlite3* db = nullptr;
        const std::string file = std::string(argv[2]) + "/objects.dat";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return 1;
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
        const int rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM objects;", nullptr, nullptr, nullptr);
        std::printf(rc == SQLITE_OK ? "reading\n" : "read %d\n", rc);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    }
    if ((mode != "probe" || argc != 4) && (mode != "write" || argc != 7)) {
        std::fprintf(stderr, "usage: run_writer lock|probe|read|write ...\n");
        return 2;
    }
    int16 code = 0;
    PtDictionary* dictionary = OpenDictionary("LOCAL", argv[2], &code);
    if (!dictionary) {
        std::printf("dictionary %d\n", code);
        return 1;
    }
    int result;
    if (mode == "probe") {
        PtBase db;
        db.ConnectDatabase("LOCAL");
        code = db.OpenDatabase(argv[3], 2, dictionary);
        std::printf("%d\n", code);
        result = code == PtOK ? 0 : 1;
    } else {
        result = Write(dictionary, argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
    }
    CloseDictionary(dictionary);
    return result;
}
