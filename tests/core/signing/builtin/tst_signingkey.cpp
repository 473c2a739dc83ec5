// SPDX-FileCopyrightText: 2026 The Sealmill developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/sealmillerror.h"
#include "core/signing/builtin/gpgkeyring.h"
#include "core/signing/builtin/signingkey.h"
#include "gnupghome.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <QtTest>

using namespace sealmill;
using namespace Qt::StringLiterals;

namespace sealmill {
char* toString(KeyProblem problem) {
    return QTest::toString(static_cast<int>(problem));
}
}  // namespace sealmill
Q_DECLARE_METATYPE(sealmill::KeyProblem)

namespace {

// Where a test's key comes from.
enum class From { Keyring, ArmouredFile, BinaryFile, NoFile, TextFile, Fifo, NoGpg };

// A primary key that can sign, as gpg lists it.
constexpr const char* kPrimary =
    "sec:u:255:22:A:100:::u:::scSC:::+:\nfpr:::::::::P:\nuid:u::::1::X::Ann \\x3a <a@b>::\n";

}  // namespace

class TestSigningKey : public QObject {
    Q_OBJECT

    std::unique_ptr<GnupgHome> home_;
    QTemporaryDir dir_;
    std::unique_ptr<SigningKey> ed25519_;

    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                   ? file.fileName()
                   : QString();
    }

    // `key` is a user id or fingerprint in the keyring; for a key file, the
    // fingerprint of the key exported into it.
    std::variant<std::unique_ptr<SigningKey>, KeyFailure> load(From from, const QString& key,
                                                               const QString& passPhrase) {
        KeySource source = KeyringKey{key, {}};
        if (from == From::ArmouredFile || from == From::BinaryFile) {
            source =
                KeyFile{write(u"key"_s, home_->exportedSecretKey(key, from == From::ArmouredFile))};
        } else if (from == From::NoFile) {
            source = KeyFile{dir_.filePath(u"no such file"_s)};
        } else if (from == From::Fifo) {
            // Nobody writes: opening it to read would wait for ever.
            const QString fifo = dir_.filePath(u"fifo"_s);
            (void)::mkfifo(QFile::encodeName(fifo).constData(), 0600);
            source = KeyFile{fifo};
        } else if (from == From::TextFile) {
            source = KeyFile{write(u"text"_s, "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nno\n")};
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", from == From::NoGpg ? dir_.path().toLocal8Bit() : path);
        auto loaded = loadSigningKey(source, SecretBytes(passPhrase.toUtf8()));
        qputenv("PATH", path);
        return loaded;
    }

    // Signs `text` and checks that gpg accepts the signature by the key and
    // gives back `signedText` (its line ends as LF).
    void signAndVerify(SigningKey& key, const QByteArray& text, const QByteArray& signedText) {
        const QString ours = write(u"ours.asc"_s, key.newSigner()->clearSign(text));
        QCOMPARE(home_->goodSignatureBy(ours), key.fingerprint());
        QCOMPARE(home_->signedText(ours).replace("\r\n", "\n"), signedText);
    }

private Q_SLOTS:
    void initTestCase() {
        if (GnupgHome::gpgProgram().isEmpty()) {
            QSKIP("gpg is needed (./dev installs it)");
        }
        home_ = std::make_unique<GnupgHome>(2048, true);
        QVERIFY2(home_->isReady(), qPrintable(home_->error()));
        auto loaded = load(From::Keyring, GnupgHome::userId(), GnupgHome::passPhrase());
        QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(loaded));
        ed25519_ = std::move(std::get<std::unique_ptr<SigningKey>>(loaded));
    }

    void cleanupTestCase() {
        ed25519_.reset();
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 1);
    }

    // The key signs with the part gpg would sign with.
    void loadsTheKey_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("signingPart");  // its fingerprint
        QTest::newRow("by e-mail")
            << From::Keyring << u"test@example.invalid"_s << home_->signingFingerprint();
        QTest::newRow("RSA by fingerprint")
            << From::Keyring << home_->rsaFingerprint() << home_->rsaFingerprint();
        QTest::newRow("armoured file")
            << From::ArmouredFile << home_->rsaFingerprint() << home_->rsaFingerprint();
    }
    void loadsTheKey() {
        QFETCH(From, from);
        QFETCH(QString, key);
        auto loaded = load(from, key, GnupgHome::passPhrase());
        QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(loaded));
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 0);  // no core dump while a key is held
        SigningKey& signingKey = *std::get<std::unique_ptr<SigningKey>>(loaded);
        QTEST(signingKey.fingerprint(), "signingPart");
        signAndVerify(signingKey, "No. 12\r\n", "No. 12\n");
    }

    void refusesTheKey_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyProblem>("problem");
        QTest::newRow("none matches")
            << From::Keyring << u"nobody@example.invalid"_s << KeyProblem::NoSuchKey;
        QTest::newRow("no file") << From::NoFile << QString() << KeyProblem::KeyFileUnusable;
        QTest::newRow("file of text") << From::TextFile << QString() << KeyProblem::KeyFileUnusable;
        QTest::newRow("FIFO") << From::Fifo << QString() << KeyProblem::KeyFileUnusable;
        QTest::newRow("no gpg") << From::NoGpg << u"test@example.invalid"_s
                                << KeyProblem::GpgNotInstalled;
    }
    void refusesTheKey() {
        QFETCH(From, from);
        QFETCH(QString, key);
        auto loaded = load(from, key, GnupgHome::passPhrase());
        QVERIFY(std::holds_alternative<KeyFailure>(loaded));
        QTEST(std::get<KeyFailure>(loaded).problem, "problem");
    }

    // Several keys match: each is named, so that the user can pick one.
    void namesTheKeysThatMatch() {
        auto loaded = load(From::Keyring, u"Sealmill"_s, GnupgHome::passPhrase());
        QVERIFY(std::holds_alternative<KeyFailure>(loaded));
        const KeyFailure& failure = std::get<KeyFailure>(loaded);
        QCOMPARE(failure.problem, KeyProblem::SeveralKeys);
        QVERIFY2(failure.message.contains(home_->fingerprint()) &&
                     failure.message.contains(home_->rsaFingerprint()),
                 qPrintable(failure.message));
    }

    // gpg refuses a wrong pass phrase for a key in the keyring, RNP for one
    // in a file; the agent has just been given the right one, and must not
    // stand in for the wrong one.
    void wrongPassPhrase_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("keyring") << From::Keyring << GnupgHome::userId()
                                 << u"Wrong pass phrase for "_s + GnupgHome::userId();
        QTest::newRow("binary key file") << From::BinaryFile << home_->fingerprint()
                                         << u"Wrong pass phrase for "_s + GnupgHome::userId();
    }
    void wrongPassPhrase() {
        QFETCH(From, from);
        QFETCH(QString, key);
        QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(
            load(From::Keyring, GnupgHome::userId(), GnupgHome::passPhrase())));
        auto loaded = load(from, key, u"mill"_s);
        QVERIFY(std::holds_alternative<KeyFailure>(loaded));
        QCOMPARE(std::get<KeyFailure>(loaded).problem, KeyProblem::WrongPassPhrase);
        QTEST(std::get<KeyFailure>(loaded).message, "message");
    }

    // What `gpg --export-secret-subkeys` leaves of a primary key is no secret
    // to sign with, however RNP lists it.
    void refusesAStubSecret() {
        const QString path =
            write(u"stub"_s, home_->exportedSecretKey(home_->rsaFingerprint(), false, true));
        auto loaded = loadSigningKey(KeyFile{path}, SecretBytes(GnupgHome::passPhrase().toUtf8()));
        QVERIFY(std::holds_alternative<KeyFailure>(loaded));
        QCOMPARE(std::get<KeyFailure>(loaded).message,
                 GnupgHome::rsaUserId() +
                     u" cannot sign here: the secret part of its signing key is not on this "
                     "computer"_s);
    }

    // Dashes, blanks and bytes that are not UTF-8: tst_signedcopies, through
    // the press. Dash-escaped, 19998 bytes is the longest line gpg verifies.
    void signsTheLongestLineGpgVerifies() {
        signAndVerify(*ed25519_, "-" + QByteArray(19995, 'y') + "\r\nNo. 5",
                      "-" + QByteArray(19995, 'y') + "\nNo. 5\n");
    }
    void refusesALineGpgWouldCut() {
        QVERIFY_THROWS_EXCEPTION(SealmillError, (void)ed25519_->newSigner()->clearSign(
                                                    "-" + QByteArray(19996, 'y') + "\r\nNo. 6"));
    }

    void choosesThePartGpgSignsWith_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<qsizetype>("part");
        const QByteArray primary = kPrimary;
        QTest::newRow("newest signing subkey")
            << primary + "ssb:u:255:22:B:300::::::s:::+:\nssb:u:255:22:C:200::::::s:::+:\n"
            << qsizetype{1};
        QTest::newRow("subkey secret missing") << primary + "ssb:u:255:22:B:300::::::s:::#:\n"
                                               << qsizetype{0};
        QTest::newRow("expired subkey")
            << primary + "ssb:e:255:22:B:300::::::s:::+:\nssb:u:255:22:C:200::::::e:::+:\n"
            << qsizetype{0};
    }
    void choosesThePartGpgSignsWith() {
        QFETCH(QByteArray, listing);
        const QList<ListedKey> keys = parseSecretKeyListing(listing);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.first().name(), u"Ann : <a@b>"_s);
        QTEST(std::get<qsizetype>(signingSubkey(keys.first().parts, keys.first().name())), "part");
    }

    void refusesAKeyWithNoPartToSignWith_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<KeyProblem>("problem");
        QTest::newRow("subkey on a card")
            << QByteArray(kPrimary) + "ssb:u:255:22:B:300::::::s:::D2760001:\n"
            << KeyProblem::OnSmartcard;
        QTest::newRow("encryption only")
            << "sec:u:255:22:A:100:::u:::cE:::+:\nssb:u:255:18:B:300::::::e:::+:\n"_ba
            << KeyProblem::CannotSign;
        QTest::newRow("revoked")
            << "sec:r:255:22:A:100:::u:::sc:::+:\nssb:u:255:22:B:300::::::s:::+:\n"_ba
            << KeyProblem::CannotSign;
    }
    void refusesAKeyWithNoPartToSignWith() {
        QFETCH(QByteArray, listing);
        const QList<ListedKey> keys = parseSecretKeyListing(listing);
        QCOMPARE(keys.size(), 1);
        QTEST(std::get<KeyFailure>(signingSubkey(keys.first().parts, keys.first().name())).problem,
              "problem");
    }
};

QTEST_GUILESS_MAIN(TestSigningKey)
#include "tst_signingkey.moc"
