// A JSON object written member by member as it is made, laid out exactly as
// nlohmann-json's dump(2) lays out the whole: so that a report of any
// number of files is never held whole in memory.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

class JsonObjectStream {
public:
    // Opens the object on out.
    explicit JsonObjectStream(std::ostream& out);

    // Members come in the order of their names, as dump() sorts them.
    void member(const std::string& name, const nlohmann::json& value);

    // A member whose value is an array, its elements given one at a time.
    void beginArray(const std::string& name);
    void element(const nlohmann::json& value);
    void endArray();

    // Closes the object, and ends the line.
    void end();

private:
    void name(const std::string& name);

    std::ostream& out_;
    bool first_ = true;
    bool firstElement_ = true;
};
