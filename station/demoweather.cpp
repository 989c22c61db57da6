/*
 * Builds believable station weather for each five-minute slot from a seed alone, so the same slot
 * and seed always give the same bytes. hash mixes a seed, a channel and an index into a value in
 * [-1, 1), and smooth blends neighbouring hash values into slowly drifting noise. record and light
 * combine that noise with daily and yearly curves, then pack the result in the station's byte
 * layout. raining is shared by rainCounts, light and record, so a shower wets the gauge, cools the
 * air, raises humidity and dims the light in the same slot.
 */
#include "demoweather.h"

#include "sky/sun.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Hour = 3600.0;
constexpr double Day = 86400.0;

// Each channel is its own noise stream. Renumbering or inserting a channel changes every value a
// given seed produces.
enum Channel {
    DayMean = 1, DayAmplitude, TemperatureJitter, HumidityDrift, PressureSlow, PressureFast,
    WindBase, WindGusts, WindTurnSlow, WindTurnFast, RainSpell, RainAmount, IndoorJitter,
    IndoorHumidity, GustFactor, Clouds,
};

// Sign and magnitude in tenths: -3.4 gives 34 | 0x8000 = 0x8022. A value that rounds to zero, such
// as -0.04, stays 0 rather than becoming a negative zero.
quint16 temperatureWord(double celsius)
{
    const int tenths = int(std::lround(std::abs(celsius) * 10.0)) & 0x7FFF;
    return quint16(celsius < 0.0 && tenths != 0 ? (tenths | 0x8000) : tenths);
}

// Little-endian: the low byte goes first, at offset.
void putWord(QByteArray &bytes, int offset, quint16 value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

} // namespace

DemoWeather::DemoWeather(quint32 seed)
    : m_seed(seed)
{
}

qint64 DemoWeather::slotOf(const QDateTime &time)
{
    const qint64 secs = time.toSecsSinceEpoch();
    // Rounds down for times before the epoch too: secs -1 gives (-1 - 300 + 1) / 300 = -1, not 0.
    return secs >= 0 ? secs / SlotSeconds : (secs - SlotSeconds + 1) / SlotSeconds;
}

// A well-mixed value in [-1, 1] for each (seed, channel, index).
double DemoWeather::hash(int channel, qint64 index) const
{
    quint64 x = quint64(index) * 0x9E3779B97F4A7C15ull ^ (quint64(m_seed) << 32)
                ^ quint64(channel) * 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits over 2^53 give [0, 1), stretched to [-1, 1).
    return double(x >> 11) / double(1ull << 53) * 2.0 - 1.0;
}

// Value noise with cosine steps: changes gently between whole positions.
double DemoWeather::smooth(int channel, double position) const
{
    const double base = std::floor(position);
    // The cosine ease makes t run from 0 to 1 with zero slope at both ends. At position 2.5, t is
    // 0.5, the mean of indices 2 and 3.
    const double t = (1.0 - std::cos((position - base) * Pi)) / 2.0;
    const qint64 index = qint64(base);
    return hash(channel, index) * (1.0 - t) + hash(channel, index + 1) * t;
}

bool DemoWeather::raining(qint64 slot) const
{
    // Showers come in three-hour spells, about one spell in seven.
    const qint64 spell = slot * SlotSeconds / qint64(3 * Hour);
    // All 36 slots of a three-hour spell share one answer.
    return hash(RainSpell, spell) > 0.72;
}

int DemoWeather::rainCounts(qint64 slot) const
{
    if (!raining(slot))
        return 0;
    const double amount = hash(RainAmount, slot);
    // About one shower slot in ten gives two counts, four in ten give one, and the rest give none.
    return amount > 0.8 ? 2 : (amount > 0.0 ? 1 : 0);
}

void DemoWeather::light(qint64 slot, double latitude, double longitude, double *lux, int *uvIndex) const
{
    // The middle of the slot, in UTC: the sun needs no time zone then.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(slot * SlotSeconds + SlotSeconds / 2, Qt::UTC);
    const SunResult sun = sunFor(latitude, longitude, 0.0, utc);
    // Below the horizon the height is 0, so only the twilight term adds light.
    const double height = std::sin(std::max(0.0, sun.altitude) * Pi / 180.0);
    // Clouds come and go over a few hours; a shower darkens the sky most.
    const double cloud = 0.5 + 0.5 * smooth(Clouds, slot * SlotSeconds / (3 * Hour));
    // Full cloud (1.0) leaves 0.3 of the sunlight, and a shower leaves 0.2.
    const double share = raining(slot) ? 0.2 : 1.0 - 0.7 * cloud * cloud;
    // About 120 000 lux of full sun overhead, a little light in the twilight.
    const double twilight = sun.altitude > -6.0 && sun.altitude <= 0.0 ? 40.0 * (sun.altitude + 6.0) : 0.0;
    *lux = std::min(199000.0, 120000.0 * std::pow(height, 1.2) * share + twilight);
    *uvIndex = int(std::lround(std::min(16.0, 11.0 * std::pow(height, 2.5) * (0.3 + 0.7 * share))));
}

QByteArray DemoWeather::lightBytes(qint64 slot, double latitude, double longitude) const
{
    double lux = 0.0;
    int uv = 0;
    light(slot, latitude, longitude, &lux, &uv);
    // At most 1 990 000 tenths, which fits the three bytes written.
    const quint32 tenths = quint32(std::lround(lux * 10.0));
    QByteArray bytes(4, '\0');
    bytes[0] = char(tenths & 0xFF);
    bytes[1] = char((tenths >> 8) & 0xFF);
    bytes[2] = char((tenths >> 16) & 0xFF);
    bytes[3] = char(uv);
    return bytes;
}

QByteArray DemoWeather::record(qint64 slot, quint16 rainCounter) const
{
    const qint64 secs = slot * SlotSeconds;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs).toLocalTime();
    const double hour = local.time().hour() + local.time().minute() / 60.0;
    const int dayOfYear = local.date().dayOfYear();
    // The curves use local clock time, but the noise runs on UTC seconds.
    const double days = secs / Day;
    const bool wet = raining(slot);

    // Outdoors: warmest about 15:00, coldest before dawn; summer warmer than winter.
    const double daily = std::cos(2.0 * Pi * (hour - 15.0) / 24.0);
    // Coldest mean near day 20 (1 °C), warmest half a year later (19 °C), give or take 4 °C of
    // drift.
    const double mean = 10.0 - 9.0 * std::cos(2.0 * Pi * (dayOfYear - 20) / 365.25)
                        + 4.0 * smooth(DayMean, days);
    const double amplitude = 4.0 + 2.0 * smooth(DayAmplitude, days);
    double outdoorTemperature = mean + amplitude * daily
                                + 0.3 * smooth(TemperatureJitter, secs / (0.5 * Hour));
    if (wet)
        outdoorTemperature -= 1.5;
    double outdoorHumidity = 70.0 - 18.0 * daily + 8.0 * smooth(HumidityDrift, secs / (3 * Hour));
    if (wet)
        outdoorHumidity += 15.0;
    outdoorHumidity = std::clamp(outdoorHumidity, 15.0, 98.0);

    const double pressure = 985.0 + 10.0 * smooth(PressureSlow, secs / (2 * Day))
                            + 3.0 * smooth(PressureFast, secs / (8 * Hour));

    // Wind freshens in the afternoon and gusts on top of a wandering mean.
    const double afternoon = (hour > 9.0 && hour < 21.0) ? std::sin(Pi * (hour - 9.0) / 12.0) : 0.0;
    double speed = 2.5 + 2.0 * smooth(WindBase, secs / (6 * Hour)) + 1.5 * afternoon
                   + 0.8 * smooth(WindGusts, secs / 600.0);
    speed = std::clamp(speed, 0.0, 20.0);
    // A gust is always at least 1.3 times the speed plus 0.5 m/s, capped at 25 m/s.
    const double gust = std::min(25.0, speed * (1.3 + 0.4 * std::abs(hash(GustFactor, slot))) + 0.5);
    const double angle = 225.0 + 120.0 * smooth(WindTurnSlow, secs / (12 * Hour))
                         + 25.0 * smooth(WindTurnFast, secs / 900.0);
    // Adding 16 keeps a negative angle in range: -30° rounds to sector -1, which becomes 15.
    const int sector = ((int(std::lround(angle / 22.5)) % 16) + 16) % 16;

    // Indoors: a heated room.
    const double indoorTemperature = std::clamp(
        22.0 + 0.6 * std::sin(2.0 * Pi * (hour - 12.0) / 24.0)
            + 0.2 * smooth(IndoorJitter, secs / Hour),
        21.0, 23.0);
    const double indoorHumidity = std::clamp(45.0 + 4.0 * smooth(IndoorHumidity, secs / (4 * Hour)),
                                             40.0, 50.0);

    // Bytes 11 and 15 stay zero. Speed and gust tenths (at most 200 and 250) fit one byte.
    QByteArray bytes(16, '\0');
    bytes[0] = char(RecordMinutes);
    bytes[1] = char(std::lround(indoorHumidity));
    putWord(bytes, 2, temperatureWord(indoorTemperature));
    bytes[4] = char(std::lround(outdoorHumidity));
    putWord(bytes, 5, temperatureWord(outdoorTemperature));
    putWord(bytes, 7, quint16(std::lround(pressure * 10.0)));
    bytes[9] = char(std::lround(speed * 10.0));
    bytes[10] = char(std::lround(gust * 10.0));
    bytes[12] = char(sector);
    putWord(bytes, 13, quint16(rainCounter));   // wraps at 65536, as the station's does
    return bytes;
}
