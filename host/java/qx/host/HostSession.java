package qx.host;

import java.util.List;
import java.util.Locale;
import qx.utils.QXUtils;

/**
 * Plays a script between frames: at every display refresh it runs commands in order until one
 * has to wait for a later refresh (a touch sequence, a frame count, a scene or a node). A failed
 * expectation or wait stops the session with the script line and a screenshot.
 */
final class HostSession {
    /** A failed expectation or wait, or a node that cannot be touched. */
    static final class Failure extends Exception {
        private static final long serialVersionUID = 1L;

        Failure(String message) { super(message); }
    }

    private final List<HostScript.Command> commands;
    private final Shots shots;
    private int next = 0;
    // The running command's progress: the refresh it began at and its steps so far.
    private int began = -1;
    private int step = 0;
    private float[] from;
    private float[] to;
    // Where the finger that "press" put down is; null while it is up.
    private float[] held;
    // The refresh of the latest finger event, and the refresh being played.
    private int touchedAt = -1;
    private int now = -1;

    /** Where screenshots go and how they are recorded (HostMain). */
    interface Shots {
        void take(String name, int refresh);
    }

    HostSession(List<HostScript.Command> commands, Shots shots) {
        this.commands = commands;
        this.shots = shots;
    }

    boolean isDone() { return next >= commands.size(); }

    HostScript.Command current() { return isDone() ? null : commands.get(next); }

    /** Runs what is due at this refresh. */
    void run(int refresh) throws Failure {
        now = refresh;
        while (!isDone()) {
            HostScript.Command c = commands.get(next);
            if (c.atFrame > refresh) return;
            // A finger event is the last thing a refresh plays: what the game does with it (a held
            // tool moved, and whatever rides on it until the frame puts it back) settles in the
            // frame, so the next command reads the screen as that frame shows it. Lines with a
            // frame number keep the refresh they name.
            if (began < 0 && touchedAt == refresh && c.atFrame < 0) return;
            if (began < 0) {
                began = refresh;
                step = 0;
            }
            if (!apply(c, refresh)) return;
            ++next;
            began = -1;
        }
    }

    // True when the command is done; false when it goes on at a later refresh.
    private boolean apply(HostScript.Command c, int refresh) throws Failure {
        String[] a = c.args;
        switch (c.op) {
            case "touch": {
                int phase = List.of("down", "move", "up", "cancel").indexOf(a[0]);
                finger(phase, Integer.parseInt(a[1]), Float.parseFloat(a[2]), Float.parseFloat(a[3]));
                return true;
            }
            case "key":
                ClinicNative.nativeKey(a[0].equals("back") ? 0 : 1);
                return true;
            case "back":
            case "menu":
                ClinicNative.nativeKey(c.op.equals("back") ? 0 : 1);
                return true;
            case "background":
                ClinicNative.nativeBackground();
                return true;
            case "foreground":
                ClinicNative.nativeForeground();
                return true;
            case "screenshot":
                shots.take(a[0], refresh);
                return true;
            case "report":
                QXUtils.postReport(Integer.parseInt(a[0]), c.rest, Integer.parseInt(a[1]));
                return true;
            case "set":
                if (a[0].equals("patients")) {
                    int[] games = new int[a.length - 1];
                    for (int i = 1; i < a.length; i++) games[i - 1] = Integer.parseInt(a[i]);
                    ClinicNative.nativeSetPatients(games);
                } else {
                    ClinicNative.nativeStoreValue(a[1], c.rest);
                }
                return true;
            case "goto":
                if (!ClinicNative.nativeGotoScene(Integer.parseInt(a[0]))) throw new Failure("no scene " + a[0]);
                return true;
            case "wait":
                return waitFor(c, refresh);
            case "tap":
                return tap(c);
            case "drag":
                return drag(c);
            case "press":
                held = centreOf(a[0]);
                finger(0, 0, held[0], held[1]);
                return true;
            case "aim":
                return aim(c);
            case "sweep":
                return sweep(c);
            case "release":
                if (held == null) throw new Failure("release without a press");
                finger(2, 0, held[0], held[1]);
                held = null;
                return true;
            case "expect":
                expect(c);
                return true;
            default:
                throw new Failure("unknown command " + c.op);
        }
    }

    private void finger(int phase, int id, float x, float y) {
        ClinicNative.nativeTouch(phase, id, x, y);
        touchedAt = now;
    }

    private boolean waitFor(HostScript.Command c, int refresh) throws Failure {
        String[] a = c.args;
        if (a.length == 1) return refresh - began >= Integer.parseInt(a[0]);  // wait FRAMES
        int timeout = c.option("timeout", HostScript.DEFAULT_TIMEOUT);
        boolean met;
        switch (a[0]) {
            case "scene":
                met = ClinicNative.nativeSceneNumber() == Integer.parseInt(a[1]) && !ClinicNative.nativeIsSwitching();
                break;
            case "node":
                met = ClinicNative.nativeFindNode(a[1])[1] != 0;
                break;
            default:  // gone
                met = ClinicNative.nativeFindNode(a[1])[1] == 0;
                break;
        }
        if (met) return true;
        if (refresh - began < timeout) return false;
        String showing = a[0].equals("scene") ? " (showing scene " + ClinicNative.nativeSceneNumber()
                + (ClinicNative.nativeIsSwitching() ? ", switching)" : ")") : "";
        throw new Failure("waited " + timeout + " frames for " + a[0] + " " + a[1] + showing);
    }

    // Down, then up a refresh later, at the centre of the node.
    private boolean tap(HostScript.Command c) throws Failure {
        if (step == 0) {
            from = centreOf(c.args[0]);
            finger(0, 0, from[0], from[1]);
            ++step;
            return false;
        }
        finger(2, 0, from[0], from[1]);
        return true;
    }

    // Down at the first node, moves a refresh apart along the line, up at the end.
    private boolean drag(HostScript.Command c) throws Failure {
        String[] a = c.args;
        int steps = c.option("steps", 8);
        if (step == 0) {
            from = centreOf(a[0]);
            boolean toPoint = a.length >= 4 && !a[3].equals("steps");
            to = toPoint ? new float[] {Float.parseFloat(a[2]), Float.parseFloat(a[3])} : centreOf(a[2]);
            finger(0, 0, from[0], from[1]);
        } else if (step <= steps) {
            float t = (float) step / steps;
            finger(1, 0, from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
        } else {
            finger(2, 0, to[0], to[1]);
            return true;
        }
        ++step;
        return false;
    }

    // Moves the pressed finger a refresh apart: to the node's centre, or (aim PART on TARGET) so that
    // the part of the held tool (its probe) ends on the target's centre.
    private boolean aim(HostScript.Command c) throws Failure {
        String[] a = c.args;
        if (held == null) throw new Failure("aim without a press");
        int steps = c.option("steps", 8);
        if (step == 0) {
            from = held.clone();
            if (a.length >= 3 && a[1].equals("on")) {
                float[] part = centreOf(a[0]), target = centreOf(a[2]);
                to = new float[] {held[0] + target[0] - part[0], held[1] + target[1] - part[1]};
            } else {
                to = centreOf(a[0]);
            }
        }
        ++step;
        float t = (float) step / steps;
        held = new float[] {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t};
        finger(1, 0, held[0], held[1]);
        return step >= steps;
    }

    // Moves the pressed finger a refresh apart so that the part of the held tool (its probe) travels
    // over the target's rectangle: rows from the top down, left to right then back, each row's moves
    // at the centres of equal slices of it. A coverage or rubbing step sees the probe everywhere.
    private boolean sweep(HostScript.Command c) throws Failure {
        String[] a = c.args;
        if (held == null) throw new Failure("sweep without a press");
        int rows = c.option("rows", 3), steps = c.option("steps", 8);
        if (step == 0) {
            float[] part = centreOf(a[0]);
            float[] target = rectangleOf(a[2]);
            // from: the finger's offset from the probe; to: the target's rectangle (x, y, width, height).
            from = new float[] {held[0] - part[0], held[1] - part[1]};
            to = target;
        }
        int row = step / steps, k = step % steps;
        if (row % 2 == 1) k = steps - 1 - k;
        float x = to[0] + to[2] * (k + 0.5f) / steps, y = to[1] + to[3] * (row + 0.5f) / rows;
        held = new float[] {x + from[0], y + from[1]};
        finger(1, 0, held[0], held[1]);
        ++step;
        return step >= rows * steps;
    }

    /**
     * A node's rectangle on screen (left, top, width, height): the node may be hidden, as the picture
     * of a coverage surface is under its paint, but it must be on the stage and its centre on the screen.
     */
    static float[] rectangleOf(String path) throws Failure {
        float[] n = ClinicNative.nativeFindNode(path);
        if ((int) n[0] < path.split("/").length) throw new Failure(describeMissing(path));
        onScreen(path, n[2] + n[4] / 2, n[3] + n[5] / 2);
        return new float[] {n[2], n[3], n[4], n[5]};
    }

    private void expect(HostScript.Command c) throws Failure {
        String[] a = c.args;
        switch (a[0]) {
            case "key": {
                String value = ClinicNative.nativeStoredValue(a[1]);
                if (!c.rest.equals(value))
                    throw new Failure("key " + a[1] + " is " + (value == null ? "not stored" : "\"" + value + "\"")
                            + ", not \"" + c.rest + "\"");
                return;
            }
            case "sound":
                if (!ClinicNative.nativeTakeSoundPlayed(a[1])) throw new Failure("the sound " + a[1] + " did not play");
                return;
            case "node":
                if (ClinicNative.nativeFindNode(a[1])[1] == 0) throw new Failure(describeMissing(a[1]));
                return;
            case "scene": {
                int scene = ClinicNative.nativeSceneNumber();
                if (scene != Integer.parseInt(a[1])) throw new Failure("the scene on show is " + scene + ", not " + a[1]);
                return;
            }
            default: {  // action
                if (!QXUtils.takeActionSent(Integer.parseInt(a[1])))
                    throw new Failure("the Java action " + a[1] + " was not sent");
            }
        }
    }

    /** The screen pixel at the centre of a shown node's rectangle. */
    static float[] centreOf(String path) throws Failure {
        float[] n = ClinicNative.nativeFindNode(path);
        if (n[1] == 0) throw new Failure(describeMissing(path));
        return onScreen(path, n[2] + n[4] / 2, n[3] + n[5] / 2);
    }

    private static float[] onScreen(String path, float x, float y) throws Failure {
        if (x < 0 || y < 0 || x >= HostMain.frameWidth() || y >= HostMain.frameHeight())
            throw new Failure(String.format(Locale.ROOT, "the node %s is off the screen, at %.0f, %.0f", path, x, y));
        return new float[] {x, y};
    }

    private static String describeMissing(String path) {
        float[] n = ClinicNative.nativeFindNode(path);
        int names = path.split("/").length;
        if ((int) n[0] < names)
            return "no node " + path + " (" + path.split("/")[(int) n[0]] + " not found; scene " + ClinicNative.nativeSceneNumber() + ")";
        return "the node " + path + " is not shown";
    }
}
