#pragma once

// What one reading cycle got from the station, as the user is told it.
enum class StationStatus {
    Absent,         // no station on the bus
    AccessDenied,   // a station is there, but the system would not let us open it
    Unreadable,     // a station is there, but no whole record came from it this time
    Read,           // a record was read whole and decoded
};
