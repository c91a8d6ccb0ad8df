package qx.host;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Deque;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Random;
import qx.utils.QXUtils;

/**
 * The random player: a seeded stream of steps, each a tap, drag, double tap or pinch on a random
 * touch node on show (or on a random point), a back or menu key, a trip to the background, an
 * advertisement shown and closed, another Java report, or a pause. Now and then, on the clinic map,
 * it goes straight into a treatment (first every treatment not yet shown, in a seeded order, then
 * any), since a treatment reached through the map's own buttons takes several lucky taps in a row.
 * The same seed on the same game gives the same steps.
 *
 * <p>It watches for soft locks: 20 s of game time, outside the loading screens, in which no touch
 * node took a finger.
 *
 * <p>It measures memory where two moments of a run compare: half a second after each arrival on
 * the clinic map (it takes no step meanwhile), and once more after its last step, when it sends
 * the game to the map itself. The warm-up is the first such arrival after every scene the run
 * showed had been shown once, so first-use growth (caches filling, the driver's shaders) is
 * behind it; the end is measured against it.
 */
final class Monkey {
    static final double SOFT_LOCK_SECONDS = 20;
    // Steps between the memory lines of a long run.
    static final int PROGRESS_EVERY = 5000;

    /** A soft lock, with what was on show. */
    static final class SoftLock extends Exception {
        private static final long serialVersionUID = 1L;

        SoftLock(String message) { super(message); }
    }

    private static final class Due {
        final int refresh;
        final Runnable action;

        Due(int refresh, Runnable action) {
            this.refresh = refresh;
            this.action = action;
        }
    }

    // Java reports a phone sends on its own (the quit report is left out: the player stays).
    private static final int[][] REPORTS = {
        {0, 68}, {0, 69}, {0, 70}, {0, 76}, {0, 94}, {0, 95}, {0, 121}, {0, 122}, {15, 0},
    };

    private final Random random;
    private final int steps;
    private final int width;
    private final int height;
    private final Deque<Due> due = new ArrayDeque<>();
    private int stepsTaken = 0;
    private long claims = -1;
    private double gameTime = 0;
    private double lastClaimTime = 0;
    // One step in this many on the settled clinic map goes into a treatment, where the player
    // then stays for its first steps: it presses no back key and passes over the home button.
    static final int JUMP_ONE_IN = 10;
    static final int STAY_STEPS = 150;
    static final String HOME_BUTTON = "homeButton";
    private int stayUntilStep = 0;
    static final int TREATMENTS = 12;
    // The treatments not shown yet, in the order the jumps take them.
    private final Deque<Integer> toVisit = new ArrayDeque<>();
    private final int[] counts = new int[11];
    // Memory: the scenes shown so far, the warm-up sample (null until the first arrival on the
    // map after the newest scene), and the end's.
    static final int MAP = 17;
    static final int QUIET_FRAMES = 30;
    // Scene number -> the step at which it was first shown, in that order.
    private final Map<Integer, Integer> scenesShown = new LinkedHashMap<>();
    private boolean onMap = false;
    private boolean sentHome = false;
    private MemorySample warmUp;
    private int warmUpStep;
    private int sentHomeAt;
    private int refresh;
    // The map arrival's quiet frames end at this refresh; no touch is due meanwhile, so they do not
    // count towards a soft lock.
    private int quietUntil = -1;
    private MemorySample end;
    private static final String[] KINDS = {
        "tap", "point", "drag", "double", "pinch", "back", "menu", "background", "advert", "report", "treatment",
    };

    Monkey(long seed, int steps, int width, int height) {
        this.random = new Random(seed);
        this.steps = steps;
        this.width = width;
        this.height = height;
        List<Integer> order = new ArrayList<>();
        for (int game = 1; game <= TREATMENTS; ++game) order.add(game);
        Collections.shuffle(order, new Random(seed));
        toVisit.addAll(order);
        QXUtils.agreeToExit(false);
    }

    boolean isDone() { return stepsTaken >= steps && due.isEmpty() && end != null; }

    int stepsTaken() { return stepsTaken; }

    String summary() {
        StringBuilder s = new StringBuilder();
        for (int i = 0; i < KINDS.length; ++i) s.append(i == 0 ? "" : ", ").append(KINDS[i]).append(' ').append(counts[i]);
        return s.toString();
    }

    /** The warm-up and end samples and the scenes shown, for the run's last lines. */
    String[] memoryReport() {
        StringBuilder shown = new StringBuilder();
        for (Map.Entry<Integer, Integer> e : scenesShown.entrySet())
            shown.append(shown.length() == 0 ? " " : ", ").append(e.getKey()).append(" at step ").append(e.getValue());
        String where = end == null ? "" : "on the clinic map ";
        return new String[] {
            "scenes shown, first at:" + shown,
            warmUp == null ? "warm-up: none (no arrival on the clinic map after the last new scene)"
                           : "warm-up, on the clinic map after step " + warmUpStep + ": " + warmUp,
            "end, " + where + "after step " + stepsTaken + ": " + (end == null ? MemorySample.now() : end),
            warmUp == null || end == null ? "end against warm-up: unknown" : "end against warm-up: " + end.against(warmUp),
        };
    }

    /** Before the refresh's frame: what is due now, and the next step once nothing is. */
    void run(int refresh) {
        this.refresh = refresh;
        if (due.isEmpty() && stepsTaken < steps) plan(refresh);
        if (due.isEmpty() && stepsTaken >= steps && end == null) {
            // The end is measured where the warm-up was: on arrival at the map. A game that does
            // not get there in a soft lock's time is measured where it is.
            if (!sentHome && !ClinicNative.nativeIsSwitching()) {
                sentHome = true;
                sentHomeAt = refresh;
                if (!ClinicNative.nativeGotoScene(MAP)) end = MemorySample.now();
            } else if (sentHome && refresh - sentHomeAt > SOFT_LOCK_SECONDS * 60) {
                end = MemorySample.now();
            }
        }
        while (!due.isEmpty() && due.peekFirst().refresh <= refresh) due.pollFirst().action.run();
    }

    /** After the refresh's frame of dt seconds (0 when no frame was drawn). */
    void afterFrame(float dt) throws SoftLock {
        long now = ClinicNative.nativeTouchClaims();
        if (now != claims) {
            claims = now;
            lastClaimTime = gameTime;
        }
        if (dt <= 0 || ClinicNative.nativeIsSwitching() || refresh <= quietUntil) {
            // Loading screens take no touches by design; their time does not count.
            lastClaimTime += dt;
        }
        gameTime += dt;
        watchScenes();
        if (gameTime - lastClaimTime >= SOFT_LOCK_SECONDS)
            throw new SoftLock(String.format(Locale.ROOT,
                    "soft lock: no touch node took a touch in %.0f s of game time (scene %d, %d touch nodes on show, step %d)",
                    gameTime - lastClaimTime, ClinicNative.nativeSceneNumber(),
                    ClinicNative.nativeTouchTargets(null).length / 4, stepsTaken));
    }

    private void at(int refresh, Runnable action) { due.addLast(new Due(refresh, action)); }

    // After a frame: notes a scene shown for the first time, and on arrival at the map queues
    // the quiet frames and the sample after them.
    private void watchScenes() {
        int scene = ClinicNative.nativeSceneNumber();
        boolean settled = !ClinicNative.nativeIsSwitching();
        if (scene >= 0 && settled && !scenesShown.containsKey(scene)) {
            scenesShown.put(scene, stepsTaken);
            warmUp = null;
        }
        boolean arrived = scene == MAP && settled && !onMap;
        onMap = scene == MAP && settled;
        if (!arrived) return;
        int last = due.isEmpty() ? 0 : due.peekLast().refresh;
        boolean finalArrival = sentHome;
        quietUntil = Math.max(last, refresh) + QUIET_FRAMES;
        at(quietUntil, () -> {
            MemorySample sample = MemorySample.now();
            if (finalArrival) {
                end = sample;
            } else if (onMap && warmUp == null) {
                warmUp = sample;
                warmUpStep = stepsTaken;
            }
        });
    }

    private void plan(int r) {
        ++stepsTaken;
        if (stepsTaken % PROGRESS_EVERY == 0) HostMain.report("monkey step " + stepsTaken + ", refresh " + r);
        if (onMap && !ClinicNative.nativeIsSwitching() && random.nextInt(JUMP_ONE_IN) == 0) {
            ++counts[10];
            while (!toVisit.isEmpty() && scenesShown.containsKey(toVisit.peekFirst())) toVisit.pollFirst();
            int game = toVisit.isEmpty() ? 1 + random.nextInt(TREATMENTS) : toVisit.pollFirst();
            stayUntilStep = stepsTaken + STAY_STEPS;
            at(r, () -> ClinicNative.nativeGotoScene(game));
            at(r + 1, () -> {});
            return;
        }
        int roll = random.nextInt(100);
        int scene = ClinicNative.nativeSceneNumber();
        boolean staying = stepsTaken <= stayUntilStep && scene >= 1 && scene <= TREATMENTS;
        float[] target = randomTarget(staying ? HOME_BUTTON : null);
        if (staying && roll >= 78 && roll < 82) roll = 99;  // the back key's share becomes a pause
        if (roll < 45 && target != null) {
            ++counts[0];
            tapAt(r, target[0], target[1], 1 + random.nextInt(4));
        } else if (roll < 55) {
            ++counts[1];
            tapAt(r, random.nextFloat() * width, random.nextFloat() * height, 1 + random.nextInt(3));
        } else if (roll < 67) {
            ++counts[2];
            float[] start = target != null ? target : new float[] {random.nextFloat() * width, random.nextFloat() * height};
            float ex = random.nextFloat() * width, ey = random.nextFloat() * height;
            int moves = 3 + random.nextInt(10);
            at(r, () -> ClinicNative.nativeTouch(0, 0, start[0], start[1]));
            for (int i = 1; i <= moves; ++i) {
                float t = (float) i / moves;
                float x = start[0] + (ex - start[0]) * t, y = start[1] + (ey - start[1]) * t;
                at(r + i, () -> ClinicNative.nativeTouch(1, 0, x, y));
            }
            at(r + moves + 1, () -> ClinicNative.nativeTouch(2, 0, ex, ey));
        } else if (roll < 74 && target != null) {
            ++counts[3];
            tapAt(r, target[0], target[1], 1);
            tapAt(r + 4, target[0], target[1], 1);
        } else if (roll < 78) {
            ++counts[4];
            float cx = target != null ? target[0] : width / 2f, cy = target != null ? target[1] : height / 2f;
            float sign = random.nextBoolean() ? 1 : -1;
            at(r, () -> {
                ClinicNative.nativeTouch(0, 0, cx - 40, cy);
                ClinicNative.nativeTouch(0, 1, cx + 40, cy);
            });
            for (int i = 1; i <= 6; ++i) {
                float d = 40 + sign * 10 * i;
                at(r + i, () -> {
                    ClinicNative.nativeTouch(1, 0, cx - d, cy);
                    ClinicNative.nativeTouch(1, 1, cx + d, cy);
                });
            }
            float d = 40 + sign * 60;
            at(r + 7, () -> {
                ClinicNative.nativeTouch(2, 0, cx - d, cy);
                ClinicNative.nativeTouch(2, 1, cx + d, cy);
            });
        } else if (roll < 82) {
            ++counts[5];
            at(r, () -> ClinicNative.nativeKey(0));
        } else if (roll < 84) {
            ++counts[6];
            at(r, () -> ClinicNative.nativeKey(1));
        } else if (roll < 86) {
            ++counts[7];
            at(r, ClinicNative::nativeBackground);
            at(r + 5 + random.nextInt(20), ClinicNative::nativeForeground);
        } else if (roll < 88) {
            ++counts[8];
            at(r, () -> QXUtils.postReport(0, "monkey", 119));
            at(r + 5 + random.nextInt(40), () -> QXUtils.postReport(0, "closed", 120));
        } else if (roll < 91) {
            ++counts[9];
            int[] report = REPORTS[random.nextInt(REPORTS.length)];
            at(r, () -> QXUtils.postReport(report[0], "", report[1]));
        } else {
            // A pause: animations run out, timers fire.
            at(r + 1 + random.nextInt(30), () -> {});
        }
        // Every step ends with a few frames of its own.
        int last = due.isEmpty() ? r : due.peekLast().refresh;
        at(last + 1 + random.nextInt(3), () -> {});
    }

    private void tapAt(int r, float x, float y, int hold) {
        at(r, () -> ClinicNative.nativeTouch(0, 0, x, y));
        at(r + hold, () -> ClinicNative.nativeTouch(2, 0, x, y));
    }

    // A random point inside a random touch node on show, but none named passOver; null when there
    // is none.
    private float[] randomTarget(String passOver) {
        float[] rects = ClinicNative.nativeTouchTargets(passOver);
        int count = rects.length / 4;
        if (count == 0) return null;
        int i = random.nextInt(count) * 4;
        return new float[] {
            rects[i] + rects[i + 2] * (0.2f + 0.6f * random.nextFloat()),
            rects[i + 1] + rects[i + 3] * (0.2f + 0.6f * random.nextFloat()),
        };
    }
}
