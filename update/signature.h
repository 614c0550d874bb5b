#pragma once
// Ed25519 signatures of version files.
#include <QByteArray>
#include <QString>

// The 32 raw key bytes from base64 of either the raw key or its DER
// SubjectPublicKeyInfo; empty when the text is neither.
QByteArray DecodeUpdateKey(const QString &base64);

bool VerifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);
