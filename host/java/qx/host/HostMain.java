package qx.host;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Locale;
import java.util.Properties;
import qx.utils.QXUtils;

/**
 * Runs the game headless, as the device's activity does: loads libclinic.so, calls the start
 * hook, steps one frame per display refresh, feeds touches, keys and lifecycle changes from a
 * script, delivers the Java side's reports between frames, and writes screenshots.
 *
 * <pre>
 * java -cp CLASSES qx.host.HostMain --lib PATH/libclinic.so
 *      [--frames N] [--script FILE] [--size WxH] [--realtime] [--out DIR]
 *      [--screenshot-every N] [--settings FILE] [--assets DIR] [--writable DIR] [--quiet]
 *      [--echo-input]
 * </pre>
 * By default frames run as fast as possible on a virtual clock (deterministic); --realtime paces
 * them at the game's frame interval on the wall clock. --echo-input prints each touch and key as
 * the engine delivers it (in design points), to check a script's input by its effect. While the
 * game's frame loop is stopped (background, a full-screen advertisement) refreshes pass without
 * frames.
 * Exit status: 0 when the frames ran out or the game ended, 1 on a start failure, 2 on bad
 * arguments or a bad script.
 */
public final class HostMain {
    private HostMain() {}

    public static void main(String[] args) {
        System.exit(run(args));
    }

    static int run(String[] args) {
        Options o;
        List<HostScript.Command> script = List.of();
        try {
            o = Options.parse(args);
            if (o.script != null) script = HostScript.read(Path.of(o.script));
        } catch (IllegalArgumentException | HostScript.ParseException | IOException e) {
            System.err.println("host: " + e.getMessage());
            System.err.println(Options.USAGE);
            return 2;
        }

        Properties settings = new Properties();
        if (o.settings != null) {
            try (InputStream in = Files.newInputStream(Path.of(o.settings))) {
                settings.load(in);
            } catch (IOException e) {
                System.err.println("host: cannot read settings " + o.settings + ": " + e.getMessage());
                return 2;
            }
        }
        QXUtils.configure(settings, o.quiet);

        try {
            System.load(new File(o.lib).getAbsolutePath());
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: cannot load " + o.lib + ": " + e.getMessage());
            return 1;
        }
        if (o.assets != null || o.writable != null) ClinicNative.nativeSetPaths(o.assets, o.writable);
        if (!ClinicNative.nativeStart(o.width, o.height, !o.realtime)) {
            System.err.println("host: the game did not start");
            return 1;
        }
        if (o.echoInput) ClinicNative.nativeEchoInput();

        int next = 0;
        int stepped = 0;
        int screenshots = 0;
        boolean ended = false;
        int refresh = 0;
        long startNanos = System.nanoTime();
        double elapsed = 0;
        for (; refresh < o.frames && !ended; ++refresh) {
            QXUtils.deliverReports();
            for (; next < script.size() && script.get(next).frame == refresh; ++next) {
                screenshots += apply(script.get(next), o) ? 1 : 0;
            }
            QXUtils.deliverReports();
            float dt = ClinicNative.nativeAnimationInterval();
            if (ClinicNative.nativeIsAnimating()) ++stepped;
            ended = !ClinicNative.nativeStep(dt);
            if (o.screenshotEvery > 0 && (refresh + 1) % o.screenshotEvery == 0 && !ended) {
                String name = String.format(Locale.ROOT, "frame_%05d.png", refresh + 1);
                screenshots += screenshot(new File(o.out, name).getPath()) ? 1 : 0;
            }
            elapsed += dt;
            if (o.realtime) pace(startNanos, elapsed);
        }
        System.out.println("host: " + refresh + " refreshes, " + stepped + " frames, " + screenshots
                + " screenshots" + (ended ? ", ended by the game" : ""));
        return 0;
    }

    // Returns true when a screenshot was written.
    private static boolean apply(HostScript.Command c, Options o) {
        String[] w = c.words;
        switch (w[2]) {
            case "touch": {
                int phase = List.of("down", "move", "up", "cancel").indexOf(w[3]);
                ClinicNative.nativeTouch(phase, Integer.parseInt(w[4]), Float.parseFloat(w[5]), Float.parseFloat(w[6]));
                return false;
            }
            case "key":
                ClinicNative.nativeKey(w[3].equals("back") ? 0 : 1);
                return false;
            case "background":
                ClinicNative.nativeBackground();
                return false;
            case "foreground":
                ClinicNative.nativeForeground();
                return false;
            case "screenshot": {
                File f = new File(w[3]);
                return screenshot((f.isAbsolute() ? f : new File(o.out, w[3])).getPath());
            }
            case "report":
                QXUtils.postReport(Integer.parseInt(w[3]), c.rest, Integer.parseInt(w[4]));
                return false;
            default:
                return false;
        }
    }

    private static boolean screenshot(String path) {
        File parent = new File(path).getAbsoluteFile().getParentFile();
        if (parent != null) parent.mkdirs();
        boolean written = ClinicNative.nativeScreenshot(path);
        System.out.println("host: screenshot " + path + (written ? "" : " not written"));
        return written;
    }

    private static void pace(long startNanos, double elapsedSeconds) {
        long wait = startNanos + (long) (elapsedSeconds * 1e9) - System.nanoTime();
        if (wait <= 0) return;
        try {
            Thread.sleep(wait / 1_000_000L, (int) (wait % 1_000_000L));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static final class Options {
        static final String USAGE = "usage: qx.host.HostMain --lib PATH/libclinic.so [--frames N] [--script FILE]"
                + " [--size WxH] [--realtime] [--out DIR] [--screenshot-every N] [--settings FILE]"
                + " [--assets DIR] [--writable DIR] [--quiet] [--echo-input]";

        String lib;
        String script;
        String settings;
        String assets;
        String writable;
        String out = "out";
        int frames = 600;
        int width = 1920;
        int height = 1080;
        int screenshotEvery = 0;
        boolean realtime = false;
        boolean quiet = false;
        boolean echoInput = false;

        static Options parse(String[] args) {
            Options o = new Options();
            for (int i = 0; i < args.length; ++i) {
                String a = args[i];
                switch (a) {
                    case "--realtime": o.realtime = true; continue;
                    case "--quiet": o.quiet = true; continue;
                    case "--echo-input": o.echoInput = true; continue;
                    default: break;
                }
                if (i + 1 >= args.length) throw new IllegalArgumentException("missing value after " + a);
                String v = args[++i];
                switch (a) {
                    case "--lib": o.lib = v; break;
                    case "--script": o.script = v; break;
                    case "--settings": o.settings = v; break;
                    case "--assets": o.assets = v; break;
                    case "--writable": o.writable = v; break;
                    case "--out": o.out = v; break;
                    case "--frames": o.frames = positive(a, v); break;
                    case "--screenshot-every": o.screenshotEvery = positive(a, v); break;
                    case "--size": {
                        String[] wh = v.split("x");
                        if (wh.length != 2) throw new IllegalArgumentException("--size wants WxH: " + v);
                        o.width = positive(a, wh[0]);
                        o.height = positive(a, wh[1]);
                        break;
                    }
                    default: throw new IllegalArgumentException("unknown option " + a);
                }
            }
            if (o.lib == null) o.lib = System.getProperty("clinic.lib");
            if (o.lib == null) throw new IllegalArgumentException("--lib is required");
            return o;
        }

        private static int positive(String option, String v) {
            try {
                int n = Integer.parseInt(v);
                if (n > 0) return n;
            } catch (NumberFormatException e) {
                // reported below
            }
            throw new IllegalArgumentException(option + " wants a positive integer: " + v);
        }
    }
}
