/*
 * Builds a whole WAV image in memory, a 44-byte header and then a 440 Hz sine, and writes it in
 * one go after creating the target folder. False means the file could not be opened or was not
 * written completely.
 */
#pragma once

// A short tone written as a 16-bit mono WAV file, for tests that need real music files.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cmath>

inline bool WriteTestWav(const QString& FileName, int Ms) {
    constexpr int rate = 8000;
    const int samples = rate * Ms / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // 36 is the header after these first 8 bytes.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(3000 * std::sin(2 * M_PI * 440 * i / rate));
    QDir().mkpath(QFileInfo(FileName).path());
    QFile file(FileName);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
