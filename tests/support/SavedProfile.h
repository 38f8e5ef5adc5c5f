#pragma once

// An lcms2 profile as the bytes of an ICC file, made the same whenever it is
// made: the header's creation date is cleared, so that two profiles built in
// different seconds compare equal.

#include <QByteArray>

#include <lcms2.h>

#include <cstring>

namespace zvtest {

// Takes the profile and closes it.
inline QByteArray savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    constexpr qsizetype dateOffset = 24, dateLength = 12;
    if (bytes.size() >= dateOffset + dateLength)
        std::memset(bytes.data() + dateOffset, 0, dateLength);
    return bytes;
}

} // namespace zvtest
