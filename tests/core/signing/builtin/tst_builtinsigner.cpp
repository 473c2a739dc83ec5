// SPDX-FileCopyrightText: 2026 The Sealmill developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The built-in signer's run: what stays in memory, and how gpg is stopped.
#include "core/press/pressjob.h"
#include "core/press/storedpresssettings.h"
#include "core/signing/builtin/builtinsigner.h"
#include "core/signing/builtin/gpgkeyring.h"
#include "core/signing/builtin/gpgprocess.h"
#include "fakegpg.h"
#include "memoryscan.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <QtTest>
#include <csignal>
#include <functional>

using namespace sealmill;
using namespace Qt::StringLiterals;

namespace {

// An ed25519 key made for this test, protected by the pass phrase below.
constexpr const char* kKeyFile = R"(-----BEGIN PGP PRIVATE KEY BLOCK-----

lIYEaxa73BYJKwYBBAHaRw8BAQdAUMiBa/7ZuPFp3Fkz4XJlvFsAFiWyb/FYHbbu
Ynqgxw7+BwMCMr9m7x57I53/DFp6a4pup8/d2MXmXNoWLKG5HFGBJ9ZCwfBlaVr/
ux3GVEyIeQcdWtCXEBPNtn8LS+WlpTk/zcxCDu9me0dzqf+yHtKQurQkTWVtb3J5
IFRlc3QgPG1lbW9yeUBleGFtcGxlLmludmFsaWQ+iJAEExYIADgWIQRK91l1dv2q
ghkRLh7hmRJmPv7e6QUCaxa73AIbAwULCQgHAgYVCgkICwIEFgIDAQIeAQIXgAAK
CRDhmRJmPv7e6ZbZAQCWdw3Jj9ZtR4z0uJxGHPreqA6JaQhSb244ZHAei2PtYgD/
ecYIb3qktprZtmza7m8rObhql5GK1cGI/nyNXmUxbg8=
=irui
-----END PGP PRIVATE KEY BLOCK-----
)";
// Its secret scalar (the 32-byte seed) and its pass phrase, each byte
// inverted: neither is ever whole in this process but for the signer's doing.
const QByteArray kSecretScalar =
    "\x2b\xb7\xce\xc8\x34\x2b\xf9\xc5\x0d\x97\x37\x7b\xdd\x7c\x42\xe5"
    "\x18\x63\x09\x45\x4d\x17\xf9\xda\x11\x92\xd0\x5c\x06\xb6\x33\xda"_ba;
const QByteArray kPassPhrase =
    "\x9e\xdf\x93\x90\x91\x98\xdf\x8f\x9e\x8c\x8c\xdf\x8f\x97\x8d\x9e"
    "\x8c\x9a\xdf\x99\x90\x8d\xdf\x8b\x97\x9a\xdf\x92\x9a\x92\x90\x8d"
    "\x86\xdf\x8b\x9a\x8c\x8b\xdf\x94\x9a\x86\xd3\xdf\xcd\xcf\xcd\xc9"_ba;
// What free() leaves of a buffer: all but its first 16 bytes.
const QByteArray kPassPhraseTail = kPassPhrase.mid(16);

SecretBytes revealed(const QByteArray& inverted) {
    SecretBytes bytes;
    for (const char byte : inverted) {
        const auto plain = static_cast<char>(~byte);
        bytes.append(QByteArrayView(&plain, 1));
    }
    return bytes;
}

// What a test does to a run that waits for gpg.
using Ending = std::function<void(PressJob&)>;

// A press of number 1 by the built-in signer, whose gpg hangs over the key.
struct GpgWait {
    GpgWait() {
        settings.outputDir = out.path();
        settings.serialFrom = settings.serialTo = u"1"_s;
        settings.pattern = u"@SERIAL@.asc"_s;
        settings.key = u"someone"_s;
        settings.pass = SecretBytes("pass"_ba);
        QObject::connect(job.get(), &PressJob::finished, job.get(),
                         [this](const PressOutcome& ended) { outcome = ended; });
        job->start({u"No. @SERIAL@\n"_s, TextEncoding::Utf8}, signer);
    }
    [[nodiscard]] QStringList entries() const {
        return QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    FakeGpg gpg{"exec sleep 600"};
    QTemporaryDir out;
    StoredPressSettings settings;
    BuiltinSigner signer;
    std::optional<PressOutcome> outcome;
    std::unique_ptr<PressJob> job = std::make_unique<PressJob>(settings);
};

}  // namespace

Q_DECLARE_METATYPE(sealmill::PressResult)
Q_DECLARE_METATYPE(Ending)

class TestBuiltinSigner : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    static std::optional<SignerResult> prepared(BuiltinSigner& signer, SecretBytes passPhrase) {
        std::optional<SignerResult> result;
        const auto connection =
            QObject::connect(&signer, &Signer::prepared, &signer,
                             [&result](const SignerResult& ended) { result = ended; });
        signer.prepare({{}, std::move(passPhrase)});
        (void)QTest::qWaitFor([&result] { return result.has_value(); }, 20000);
        QObject::disconnect(connection);
        return result;
    }

private Q_SLOTS:
    // While the run holds the key its secret is in memory and core dumps are
    // off; the pass phrase is gone once the key is unlocked; after release()
    // neither the secret nor the worker that used it remain, and core dumps
    // are as they were.
    void runEndLeavesNoSecret() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP(
            "AddressSanitizer keeps freed blocks unwiped in quarantine and maps terabytes of "
            "shadow memory to search");
#endif
        QFile key(dir_.filePath(u"key.asc"_s));
        QVERIFY(key.open(QIODevice::WriteOnly) && key.write(kKeyFile) > 0);
        key.close();
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &before) == 0);
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 1);
        SecretBytes passPhrase = revealed(kPassPhrase);
        QVERIFY(inWritableMemory(kPassPhraseTail));  // the scan finds what is there
        BuiltinSigner signer;
        signer.setKeyFile(key.fileName());
        signer.setWorkerCount(2);  // each signing thread unlocks a copy of its own

        const std::optional<SignerResult> error = prepared(signer, std::move(passPhrase));
        QVERIFY(error.has_value());
        QCOMPARE(error->status, SignerResult::Status::Succeeded);
        QVERIFY(!inWritableMemory(kPassPhraseTail));
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 0);
        rlimit during{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &during) == 0);
        QCOMPARE(during.rlim_cur, rlim_t{0});
        QStringList messages;
        connect(&signer, &Signer::signingEnded, this,
                [&messages](qint64 /*serial*/, const SignerResult& ended) {
                    messages << ended.message;
                });
        signer.sign({1, "No. 1\r\n", {}, {}, {}, {}});
        signer.sign({2, "No. 2\r\n", {}, {}, {}, {}});
        QTRY_COMPARE(messages, QStringList({{}, {}}));
        QVERIFY(inWritableMemory(kSecretScalar));

        signer.release();
        QVERIFY(!inWritableMemory(kSecretScalar));
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 1);
        rlimit after{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &after) == 0);
        QCOMPARE(after.rlim_cur, before.rlim_cur);
    }

    // A NUL would cut the pass phrase short: refused before anything runs.
    void refusesNulInPassPhrase() {
        BuiltinSigner signer;
        signer.setKeyFile(dir_.filePath(u"none.asc"_s));
        const std::optional<SignerResult> error = prepared(signer, SecretBytes("RIGHT\0junk"_ba));
        QVERIFY(error.has_value());
        QCOMPARE(error->message,
                 u"The pass phrase holds a NUL character, which no signer can take"_s);
    }

    // gpg is told where its options end, so a key identifier that starts
    // with a dash is looked up, not taken as an option.
    void keyIdsFollowTheEndOfOptions() {
        const FakeGpg gpg(
            "case \"$*\" in *--list-secret-keys*) printf 'sec:u:255:22:A:1:::u:::scSC:::+:\\n"
            "fpr:::::::::F1F2:\\n' ;; *) exit 2 ;; esac");
        const GpgKeyring keyring{gpg.program(), {}};
        const auto found = findSecretKey(keyring, u"-k"_s);
        QVERIFY(std::holds_alternative<ListedKey>(found));
        (void)exportSecretKey(keyring, std::get<ListedKey>(found), SecretBytes("pass"_ba));
        const QByteArrayList arguments = gpg.arguments();
        QCOMPARE(arguments.mid(arguments.indexOf("--list-secret-keys"), 3),
                 (QByteArrayList{"--list-secret-keys", "--", "-k"}));
        QCOMPARE(arguments.mid(arguments.indexOf("--export-secret-keys"), 3),
                 (QByteArrayList{"--export-secret-keys", "--", "F1F2"}));
    }

    // A gpg that ends without reading its input fails on its own, and
    // does not end this process with SIGPIPE.
    void survivesAGpgThatReadsNothing() {
        const FakeGpg gpg("exit 2");
        SecretBytes output;
        const QByteArray input(1 << 20, 'x');  // more than a pipe holds
        const GpgCall call = callGpg(gpg.program(), {}, input, output, {});
        QCOMPARE(call.ending, GpgCall::Ending::Exited);
        QCOMPARE(call.exitCode, 2);
    }

    // A gpg that takes too long, or prints without end, is ended with a
    // message that says so.
    void endsAnUnboundedGpg_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("limitS");    // the time gpg may take
        QTest::addColumn<int>("withinMs");  // the limit, and the grace before SIGKILL if ignored
        QTest::newRow("hangs") << "exec sleep 600"_ba
                               << u"gpg failed: it took longer than 1 s and was ended"_s << 1
                               << 2000;
        QTest::newRow("ignores SIGTERM and hangs")
            << "trap '' TERM; while :; do sleep 1; done"_ba
            << u"gpg failed: it took longer than 1 s and was ended"_s << 1 << 4000;
        // Time enough for 16 MiB on a loaded machine.
        QTest::newRow("prints without end")
            << "exec yes"_ba << u"gpg failed: it printed more than 16 MiB and was ended"_s << 60
            << 60000;
    }
    void endsAnUnboundedGpg() {
        QFETCH(QByteArray, body);
        QFETCH(int, withinMs);
        const FakeGpg gpg(body);
        GpgKeyring keyring{gpg.program(), {}};
        QFETCH(int, limitS);
        keyring.timeLimit = std::chrono::seconds(limitS);
        QElapsedTimer clock;
        clock.start();
        const auto found = findSecretKey(keyring, u"key"_s);
        QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(std::holds_alternative<KeyFailure>(found));
        QTEST(std::get<KeyFailure>(found).message, "message");
        QVERIFY(!gpg.running());
    }

    // While gpg hangs over the key, before any number, each way of ending
    // the run ends it within a second, leaving no file and no gpg behind.
    // A first cancel has no number to wait for.
    void endsARunWaitingForGpg_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<PressResult>("result");
        QTest::newRow("first cancel")
            << Ending([](PressJob& job) { job.cancel(); }) << PressResult::Cancelled;
        QTest::newRow("second cancel") << Ending([](PressJob& job) {
            job.cancel();
            job.cancel();
        }) << PressResult::Stopped;
        QTest::newRow("stop") << Ending([](PressJob& job) { job.stop(); }) << PressResult::Stopped;
    }
    void endsARunWaitingForGpg() {
        QFETCH(Ending, ending);
        GpgWait wait;
        QTRY_VERIFY_WITH_TIMEOUT(wait.gpg.started(), 10000);
        QElapsedTimer clock;
        clock.start();
        ending(*wait.job);
        QTRY_VERIFY_WITH_TIMEOUT(wait.outcome.has_value(), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QTEST(wait.outcome->result, "result");
        QVERIFY(!wait.gpg.running());
        QCOMPARE(wait.entries(), QStringList());
    }

    // A job destroyed while gpg hangs takes gpg with it at once.
    void destroyingTheJobEndsGpg() {
        GpgWait wait;
        QTRY_VERIFY_WITH_TIMEOUT(wait.gpg.started(), 10000);
        QElapsedTimer clock;
        clock.start();
        wait.job.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!wait.gpg.running());
        QCOMPARE(wait.entries(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBuiltinSigner)
#include "tst_builtinsigner.moc"
