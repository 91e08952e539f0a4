#include "InputScript.h"

#include <fstream>
#include <sstream>

#include "Api.h"

namespace engine {

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string frameText, verb;
        if (!(ls >> frameText)) continue;  // blank or comment
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        Event e;
        e.line = lineNo;
        try {
            std::size_t used = 0;
            long long f = std::stoll(frameText, &used);
            if (used != frameText.size() || f < 0) return fail("the frame \"" + frameText + "\" is not a whole number");
            e.frame = static_cast<std::uint64_t>(f);
        } catch (const std::exception&) {
            return fail("the frame \"" + frameText + "\" is not a whole number");
        }
        if (!(ls >> verb)) return fail("an event is missing after the frame number");
        if (verb == "back") {
            e.kind = Event::Kind::Back;
        } else {
            std::string base = verb;
            if (base.size() > 5 && base.compare(base.size() - 5, 5, "-cell") == 0) {
                e.cell = true;
                base.resize(base.size() - 5);
            }
            if (base == "press") e.kind = Event::Kind::Press;
            else if (base == "move") e.kind = Event::Kind::Move;
            else if (base == "release") e.kind = Event::Kind::Release;
            else return fail("unknown event \"" + verb + "\" (press, move, release, their -cell forms, back)");
            if (!(ls >> e.x >> e.y)) return fail("\"" + verb + "\" needs two numbers");
        }
        std::string extra;
        if (ls >> extra) return fail("unexpected \"" + extra + "\" at the end of the line");
        script.events_.push_back(e);
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the input script";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

void InputScript::apply(std::uint64_t frame, InputState& input, const CellResolver& cells) const {
    for (auto& e : events_) {
        if (e.frame != frame) continue;
        if (e.kind == Event::Kind::Back) {
            input.back = true;
            continue;
        }
        Vec3 p{e.x, e.y, 0};
        if (e.cell) {
            auto resolved = cells ? cells(static_cast<int>(e.x), static_cast<int>(e.y)) : std::nullopt;
            if (!resolved) {
                Log::Error("input script line " + std::to_string(e.line) + ": no board cell (" +
                           std::to_string(static_cast<int>(e.x)) + ", " + std::to_string(static_cast<int>(e.y)) +
                           ") in this scene");
                continue;
            }
            p = *resolved;
        }
        input.pointer = p;
        if (e.kind == Event::Kind::Press) {
            input.pressed = true;
            input.held = true;
        } else if (e.kind == Event::Kind::Release) {
            input.released = true;
            input.held = false;
        }
    }
}

}  // namespace engine
