package qx.host;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Properties;
import qx.utils.QXUtils;

/**
 * Runs the game headless, as the device's activity does: loads libclinic.so, calls the start
 * hook, steps one frame per display refresh, plays a session script (host/scripts/README.md)
 * and a random player between frames, delivers the Java side's reports between frames, and
 * writes screenshots, each with a hash of its pixels, and a contact sheet of them. At the end it
 * writes frame_times.txt in the output folder: the main thread's CPU time per frame by scene and
 * step (host/native/FrameTimes.h).
 *
 * <pre>
 * java -cp CLASSES qx.host.HostMain --lib PATH/libclinic.so
 *      [--frames N] [--script FILE] [--scripts DIR] [--monkey STEPS] [--seed N] [--sheet FILE]
 *      [--size WxH] [--realtime] [--out DIR] [--screenshot-every N] [--settings FILE]
 *      [--assets DIR] [--writable DIR] [--quiet] [--echo-input]
 * </pre>
 * By default frames run as fast as possible on a virtual clock, each after the background
 * loaders have finished what they were given, so that a script (and a seeded random player)
 * gives the same frames every run; --realtime paces them at the game's frame interval on the
 * wall clock. --frames caps the refreshes; without it a run ends when its script and its random
 * player are done (600 refreshes when there is neither). Includes are found in --scripts (by
 * default the script's folder). --monkey plays that many random steps after the script, seeded
 * by --seed (the game's own generator is seeded from the virtual clock). --echo-input prints each touch and key as
 * the engine delivers it (in design points). While the game's frame loop is stopped
 * (background, a full-screen advertisement) refreshes pass without frames.
 * Exit status: 0 when the run is over or the game ended, 1 on a start failure, 2 on bad
 * arguments or a bad script, 3 when an expectation or a wait of the script failed, 4 when the
 * random player found a soft lock.
 */
public final class HostMain {
    private HostMain() {}

    private static int width;
    private static int height;
    private static double elapsed = 0;

    static int frameWidth() { return width; }

    static int frameHeight() { return height; }

    public static void main(String[] args) {
        System.exit(run(args));
    }

    static int run(String[] args) {
        Options o;
        List<HostScript.Command> script = List.of();
        try {
            o = Options.parse(args);
            if (o.script != null) {
                Path file = Path.of(o.script);
                Path folder = o.scripts != null ? Path.of(o.scripts) : file.toAbsolutePath().getParent();
                script = HostScript.read(file, folder);
            }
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
        if (!o.realtime) QXUtils.useUptime(() -> (long) (elapsed * 1000));

        try {
            System.load(new File(o.lib).getAbsolutePath());
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: cannot load " + o.lib + ": " + e.getMessage());
            return 1;
        }
        width = o.width;
        height = o.height;
        if (o.assets != null || o.writable != null) ClinicNative.nativeSetPaths(o.assets, o.writable);
        if (!ClinicNative.nativeStart(o.width, o.height, !o.realtime)) {
            System.err.println("host: the game did not start");
            return 1;
        }
        if (o.echoInput) ClinicNative.nativeEchoInput();
        ClinicNative.nativeRecordSounds();
        report("start");

        List<ContactSheet.Shot> shots = new ArrayList<>();
        int[] written = {0};
        HostSession session = new HostSession(script, (name, at) -> {
            String file = name.endsWith(".png") ? name : name + ".png";
            File f = new File(file).isAbsolute() ? new File(file) : new File(o.out, file);
            if (screenshot(f.getPath(), at)) ++written[0];
            shots.add(new ContactSheet.Shot(name.replaceFirst("\\.png$", ""), at, f));
        });
        Monkey monkey = o.monkeySteps > 0 ? new Monkey(o.seed, o.monkeySteps, o.width, o.height) : null;
        boolean bounded = o.frames > 0;
        int limit = bounded ? o.frames : (script.isEmpty() && monkey == null ? 600 : Integer.MAX_VALUE);

        int stepped = 0;
        boolean ended = false;
        int refresh = 0;
        int status = 0;
        long startNanos = System.nanoTime();
        try {
            for (; refresh < limit && !ended; ++refresh) {
                QXUtils.deliverReports();
                session.run(refresh);
                if (session.isDone() && monkey != null) monkey.run(refresh);
                if (!bounded && session.isDone() && (monkey == null || monkey.isDone())) break;
                QXUtils.deliverReports();
                float dt = ClinicNative.nativeAnimationInterval();
                boolean animating = ClinicNative.nativeIsAnimating();
                if (animating) ++stepped;
                ended = !ClinicNative.nativeStep(dt);
                if (monkey != null && session.isDone()) monkey.afterFrame(animating ? dt : 0);
                if (o.screenshotEvery > 0 && (refresh + 1) % o.screenshotEvery == 0 && !ended) {
                    String name = String.format(Locale.ROOT, "frame_%05d.png", refresh + 1);
                    if (screenshot(new File(o.out, name).getPath(), refresh + 1)) ++written[0];
                }
                elapsed += dt;
                if (o.realtime) pace(startNanos, elapsed);
            }
            if (!session.isDone() && !ended) {
                throw new HostSession.Failure("the run ended after " + refresh + " refreshes, before the script did");
            }
        } catch (HostSession.Failure e) {
            status = fail(session.current(), e.getMessage(), refresh, o, shots);
        } catch (Monkey.SoftLock e) {
            System.out.println("host: monkey: " + e.getMessage());
            File f = new File(o.out, "soft_lock.png");
            screenshot(f.getPath(), refresh);
            shots.add(new ContactSheet.Shot("soft_lock", refresh, f));
            status = 4;
        }
        System.out.println("host: " + refresh + " refreshes, " + stepped + " frames, " + written[0]
                + " screenshots" + (ended ? ", ended by the game" : ""));
        if (monkey != null) {
            System.out.println("host: monkey: " + monkey.stepsTaken() + " steps (" + monkey.summary() + ")");
            for (String line : monkey.memoryReport()) System.out.println("host: monkey: " + line);
        }
        writeFrameTimes(new File(o.out, "frame_times.txt"));
        report("end");
        if (o.sheet != null) {
            try {
                ContactSheet.write(shots, new File(o.sheet), o.width, o.height);
                System.out.println("host: contact sheet " + o.sheet + " of " + shots.size() + " screenshots");
            } catch (IOException e) {
                System.err.println("host: cannot write the contact sheet " + o.sheet + ": " + e.getMessage());
                if (status == 0) status = 1;
            }
        }
        return status;
    }

    private static int fail(HostScript.Command c, String reason, int refresh, Options o, List<ContactSheet.Shot> shots) {
        String where = c == null ? "the script" : c.where();
        System.out.println("host: FAILED at " + where + (c == null ? "" : " (" + c.text + ")") + ", refresh " + refresh + ": " + reason);
        String name = c == null ? "failed" : ("failed_" + c.file + "_" + c.line).replaceAll("[^A-Za-z0-9_-]", "_");
        File f = new File(o.out, name + ".png");
        screenshot(f.getPath(), refresh);
        shots.add(new ContactSheet.Shot(name, refresh, f));
        return 3;
    }

    // Peak and present resident memory of the process, and the engine objects alive.
    static void report(String when) {
        System.out.println("host: " + when + ": " + MemorySample.now());
    }

    // The main thread's CPU time per frame, by scene and step, and a line of it in the log.
    private static void writeFrameTimes(File file) {
        File parent = file.getAbsoluteFile().getParentFile();
        if (parent != null) parent.mkdirs();
        String summary = ClinicNative.nativeWriteFrameTimes(file.getPath());
        if (summary == null) System.err.println("host: cannot write the frame times " + file);
        else System.out.println("host: frame times " + file + ": " + summary);
    }

    // Writes the frame drawn last and prints its path, the refresh and the hash of its pixels.
    private static boolean screenshot(String path, int refresh) {
        File parent = new File(path).getAbsoluteFile().getParentFile();
        if (parent != null) parent.mkdirs();
        boolean written = ClinicNative.nativeScreenshot(path);
        System.out.println("host: screenshot " + path + (written ? "" : " not written") + " frame " + refresh
                + " hash " + ClinicNative.nativeFrameHash());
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
                + " [--scripts DIR] [--monkey STEPS] [--seed N] [--sheet FILE] [--size WxH] [--realtime] [--out DIR] [--screenshot-every N] [--settings FILE]"
                + " [--assets DIR] [--writable DIR] [--quiet] [--echo-input]";

        String lib;
        String script;
        String settings;
        String assets;
        String writable;
        String scripts;
        String sheet;
        String out = "out";
        int frames = 0;
        int monkeySteps = 0;
        long seed = 1;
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
                    case "--scripts": o.scripts = v; break;
                    case "--sheet": o.sheet = v; break;
                    case "--monkey": o.monkeySteps = positive(a, v); break;
                    case "--seed": o.seed = seedOf(v); break;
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

        private static long seedOf(String v) {
            try {
                return Long.parseLong(v);
            } catch (NumberFormatException e) {
                throw new IllegalArgumentException("--seed wants an integer: " + v);
            }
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
