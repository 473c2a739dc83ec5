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
#include <algorithm>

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

    std::variant<std::unique_ptr<SigningKey>, KeyFailure> load(From from, const QString& key,
                                                               const QString& passPhrase) {
        const QString fingerprint = key == u"rsa" ? home_->rsaFingerprint() : home_->fingerprint();
        KeySource source = KeyringKey{key, {}};
        if (from == From::ArmouredFile || from == From::BinaryFile) {
            source = KeyFile{
                write(u"key"_s, home_->exportedSecretKey(fingerprint, from == From::ArmouredFile))};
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

    // Signs `text`, checks gpg accepts the signature by the key and gives back
    // what gpg's own clear signature of the text gives back. gpg's own signer
    // cuts lines longer than 19995 bytes: then the text itself is the reference.
    void signAndVerify(SigningKey& key, const QByteArray& text, const QString& userId) {
        const QString ours = write(u"ours.asc"_s, key.newSigner()->clearSign(text));
        QCOMPARE(home_->goodSignatureBy(ours), key.fingerprint());
        const bool longLine = std::ranges::any_of(
            text.split('\n'), [](const QByteArray& line) { return line.size() > 19995; });
        const QByteArray reference =
            longLine ? text + '\n'
                     : home_->signedText(write(u"theirs.asc"_s,
                                               home_->clearSigned(write(u"copy"_s, text), userId)));
        // Up to line ends: gpg ends the lines it writes itself (the last) with LF, RNP with CR LF.
        QCOMPARE(home_->signedText(ours).replace("\r\n", "\n"),
                 QByteArray(reference).replace("\r\n", "\n"));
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

    void loadsTheKey_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<QString>("key");  // "rsa" picks the RSA key's fingerprint
        QTest::addColumn<bool>("rightPassPhrase");
        QTest::addColumn<std::optional<KeyProblem>>("problem");
        const auto row = [](const char* name, From from, const QString& key, bool rightPassPhrase,
                            std::optional<KeyProblem> problem) {
            QTest::newRow(name) << from << key << rightPassPhrase << problem;
        };
        row("by e-mail", From::Keyring, u"test@example.invalid"_s, true, {});
        row("RSA by fingerprint", From::Keyring, u"rsa"_s, true, {});
        row("armoured file", From::ArmouredFile, u"rsa"_s, true, {});
        row("several match", From::Keyring, u"Sealmill"_s, true, KeyProblem::SeveralKeys);
        row("none matches", From::Keyring, u"nobody@example.invalid"_s, true,
            KeyProblem::NoSuchKey);
        row("wrong pass phrase, agent warm", From::Keyring, u"test@example.invalid"_s, false,
            KeyProblem::WrongPassPhrase);
        row("file, wrong pass phrase", From::BinaryFile, {}, false, KeyProblem::WrongPassPhrase);
        row("no file", From::NoFile, {}, true, KeyProblem::KeyFileUnusable);
        row("file of text", From::TextFile, {}, true, KeyProblem::KeyFileUnusable);
        row("FIFO", From::Fifo, {}, true, KeyProblem::KeyFileUnusable);
        row("no gpg", From::NoGpg, u"test@example.invalid"_s, true, KeyProblem::GpgNotInstalled);
    }
    void loadsTheKey() {
        QFETCH(From, from);
        QFETCH(QString, key);
        QFETCH(bool, rightPassPhrase);
        QFETCH(std::optional<KeyProblem>, problem);
        key = key == u"rsa" ? home_->rsaFingerprint() : key;
        if (!rightPassPhrase) {
            // The agent has just been given the right one: it must not stand in for a wrong one.
            QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(
                load(From::Keyring, GnupgHome::userId(), GnupgHome::passPhrase())));
        }

        auto loaded = load(from, key, rightPassPhrase ? GnupgHome::passPhrase() : u"mill"_s);

        if (const auto* failure = std::get_if<KeyFailure>(&loaded)) {
            QCOMPARE(std::optional(failure->problem), problem);
            QVERIFY(problem != KeyProblem::SeveralKeys ||
                    (failure->message.contains(home_->fingerprint()) &&
                     failure->message.contains(home_->rsaFingerprint())));
            return;
        }
        QCOMPARE(problem, std::nullopt);
        QCOMPARE(::prctl(PR_GET_DUMPABLE), 0);  // no core dump while a key is held
        SigningKey& signingKey = *std::get<std::unique_ptr<SigningKey>>(loaded);
        const bool rsa = signingKey.fingerprint() == home_->rsaFingerprint();
        QVERIFY(rsa || signingKey.fingerprint() == home_->signingFingerprint());
        signAndVerify(signingKey, "No. 12\r\n", rsa ? GnupgHome::rsaUserId() : GnupgHome::userId());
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

    void signsTemplates_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("refused");  // gpg could not verify it
        // Dashes, blanks and bytes that are not UTF-8: tst_signedcopies, through the press.
        // Dash-escaped, 19998 bytes: the longest line gpg verifies.
        QTest::newRow("longest line") << "-" + QByteArray(19995, 'y') + "\r\nNo. 5" << false;
        QTest::newRow("line too long") << "-" + QByteArray(19996, 'y') + "\r\nNo. 6" << true;
    }
    void signsTemplates() {
        QFETCH(QByteArray, text);
        QFETCH(bool, refused);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(SealmillError, (void)ed25519_->newSigner()->clearSign(text));
            return;
        }
        signAndVerify(*ed25519_, text, GnupgHome::userId());
    }

    void choosesThePartGpgSignsWith_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<int>("part");  // -1: refused with `problem`
        QTest::addColumn<KeyProblem>("problem");
        const auto row = [](const char* name, const QByteArray& listing, int part,
                            KeyProblem problem = KeyProblem::CannotSign) {
            QTest::newRow(name) << listing << part << problem;
        };
        const QByteArray primary =
            "sec:u:255:22:A:100:::u:::scSC:::+:\nfpr:::::::::P:\nuid:u::::1::X::Ann \\x3a "
            "<a@b>::\n";
        row("newest signing subkey",
            primary + "ssb:u:255:22:B:300::::::s:::+:\nssb:u:255:22:C:200::::::s:::+:\n", 1);
        row("subkey secret missing", primary + "ssb:u:255:22:B:300::::::s:::#:\n", 0);
        row("expired subkey",
            primary + "ssb:e:255:22:B:300::::::s:::+:\nssb:u:255:22:C:200::::::e:::+:\n", 0);
        row("subkey on a card", primary + "ssb:u:255:22:B:300::::::s:::D2760001:\n", -1,
            KeyProblem::OnSmartcard);
        row("encryption only", "sec:u:255:22:A:100:::u:::cE:::+:\nssb:u:255:18:B:300::::::e:::+:\n",
            -1);
        row("revoked", "sec:r:255:22:A:100:::u:::sc:::+:\nssb:u:255:22:B:300::::::s:::+:\n", -1);
    }
    void choosesThePartGpgSignsWith() {
        QFETCH(QByteArray, listing);
        QFETCH(int, part);
        QFETCH(KeyProblem, problem);
        const QList<ListedKey> keys = parseSecretKeyListing(listing);
        QCOMPARE(keys.size(), 1);
        const auto chosen = signingSubkey(keys.first().parts, keys.first().name());
        if (part >= 0) {
            QCOMPARE(std::get<qsizetype>(chosen), part);
            QCOMPARE(keys.first().name(), u"Ann : <a@b>"_s);
        } else {
            QCOMPARE(std::get<KeyFailure>(chosen).problem, problem);
        }
    }
};

QTEST_GUILESS_MAIN(TestSigningKey)
#include "tst_signingkey.moc"
