"""How the level checker judges a level: the player bot's win rate with its interval, the band a
level's win rate must reach, and the verdicts on one level's plays. `check` plays the levels;
everything here is plain arithmetic on its results, so the tests can feed it made-up rows."""

import math

Z90 = 1.6449  # two-sided 90 %: 5 % of the normal curve above, 5 % below
EARLY = 20    # levels 1 to EARLY are won nearly always, whatever their plan says


def wilson(wins, n, z=Z90):
    """The Wilson score interval (low, high) of a win rate of `wins` in `n` plays; (0, 1) for none.
    It stays inside 0-1 and keeps its width near 0 and 1, where a plain normal interval fails."""
    if n <= 0:
        return 0.0, 1.0
    p = wins / n
    z2 = z * z
    centre = (p + z2 / (2 * n)) / (1 + z2 / n)
    half = z * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n)
    return max(0.0, centre - half), min(1.0, centre + half)


# The player bot's win rate each kind of level aims at: (lowest, highest).
BANDS = {
    "early": (0.95, 1.0),
    "ordinary": (0.75, 0.95),
    "relief": (0.95, 1.0),
    "peak": {1: (0.0, 0.70), 2: (0.50, 0.70), 3: (0.35, 0.60)},
}


def kind_of(level, world, role):
    """'early', 'relief', 'peak' or 'ordinary': the band a level answers to. `role` is what its
    plan marks it ("peak", "relief" or "")."""
    if level <= EARLY:
        return "early"
    return role or "ordinary"


def band(level, world, role):
    kind = kind_of(level, world, role)
    b = BANDS[kind]
    return b[world] if kind == "peak" else b


def outside(interval, limits):
    """The interval lies wholly outside the band: the level misses it whatever the luck of the seeds."""
    lo, hi = interval
    return hi < limits[0] or lo > limits[1]


def verdicts(row, plays, bots, seeds, frame_cap):
    """What fails one level, as messages naming it. `row` is its line of the sheet (file,
    planned and measured difficulty, per bot win rate and time, the player bot's interval and
    band); `plays` maps a bot to its list of plays, each a dict with "won" and "stuck"."""
    out = []
    name = row["file"]
    stuck = sum(1 for b in bots for p in plays.get(b, ()) if p["stuck"])
    if stuck:
        out.append("%s: %d plays neither won nor lost within %d frames" % (name, stuck, frame_cap))
    if "greedy" in bots and row["greedy_win"] == 0:
        out.append("%s: the greedy bot never wins it in %d seeds" % (name, seeds["greedy"]))
    if "player" in bots:
        limits = (row["band_lo"], row["band_hi"])
        interval = (row["player_win_lo"], row["player_win_hi"])
        if outside(interval, limits):
            out.append("%s: the player bot wins %.0f%% (90%% interval %.0f-%.0f%% over %d seeds), outside the "
                       "%s band %.0f-%.0f%%" % (name, 100 * row["player_win"], 100 * interval[0], 100 * interval[1],
                                                 seeds["player"], row["kind"], 100 * limits[0], 100 * limits[1]))
    return out


def far_from_plan(row, tolerance):
    """A warning when the player bot's median time of play puts the level more than `tolerance`
    steps of difficulty from its plan (the plan no longer says what the level is), or None."""
    if row.get("measured", "") == "" or abs(row["measured"] - row["planned"]) <= tolerance:
        return None
    return ("%s: measured difficulty %.1f is far from its plan %.1f (player bot: %.0f%% won, median %.0f s used)"
            % (row["file"], row["measured"], row["planned"], 100 * row["player_win"], row["player_time"]))
