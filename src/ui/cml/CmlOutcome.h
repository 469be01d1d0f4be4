#pragma once
// What one attribute setter made of a value.
enum class CmlOutcome {
    Unknown,         // no table of the element knows the attribute
    Applied,         // the control took the value
    BadValue,        // the value is not of the attribute's syntax: ignored
    MissingPicture,  // the picture cannot be loaded: ignored
    NoEffect,        // a valid value of a property the control does not have
};
