package qx.utils;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Properties;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.function.LongSupplier;

/**
 * The Java side of the game's bridge on this machine. The native library calls the three static
 * methods with numbered actions; this class logs every request, answers queries from the host's
 * settings, and reports back through {@link #cppcallback}. Reports are queued and delivered
 * between frames on the frame thread ({@link #deliverReports}), as the device's activity does.
 *
 * <p>Settings (a properties file given to {@link #configure}, overridden by system properties of
 * the same name): qx.tempDir, qx.albumDir, qx.storeName, qx.channel, qx.deviceType, qx.version,
 * qx.bannerVisible, qx.bannerSize, qx.moreGameEnabled, qx.wifi, and qx.answer.CODE, which
 * answers query CODE with a fixed text.
 */
public final class QXUtils {
    private QXUtils() {}

    /** The native side's report entry: called on the frame thread only. */
    public static native void cppcallback(int result, String text, int type);

    private static final Properties settings = new Properties();
    private static final ConcurrentLinkedQueue<Object[]> reports = new ConcurrentLinkedQueue<>();
    private static final long startNanos = System.nanoTime();
    private static volatile boolean quiet = false;
    private static volatile boolean exitAgreed = true;
    private static volatile LongSupplier uptimeMs = () -> (System.nanoTime() - startNanos) / 1_000_000L;
    private static final Set<Integer> actionsSent = new HashSet<>();

    public static void configure(Properties fileSettings, boolean quietLog) {
        settings.clear();
        if (fileSettings != null) settings.putAll(fileSettings);
        quiet = quietLog;
    }

    private static String setting(String key, String fallback) {
        String value = System.getProperty(key);
        if (value == null) value = settings.getProperty(key);
        return value != null ? value : fallback;
    }

    /** The milliseconds answered for the uptime query; the host's virtual clock replaces the wall clock. */
    public static void useUptime(LongSupplier milliseconds) { uptimeMs = milliseconds; }

    /** Whether the exit request is agreed to (the player taps "yes"); the random player says no. */
    public static void agreeToExit(boolean agree) { exitAgreed = agree; }

    /** True when the action (or query) code was sent since the last call for it. */
    public static synchronized boolean takeActionSent(int code) { return actionsSent.remove(code); }

    private static synchronized void noteAction(int code) { actionsSent.add(code); }

    // ---- Requests from the native side ----

    public static void cpp_actionvoid(int code, String payload) {
        log("action " + code + " \"" + payload + "\"");
        react(code, payload);
    }

    public static void cpp_actionvoid_callback(int code, int value, String payload) {
        log("action " + code + " value " + value + " \"" + payload + "\"");
        react(code, payload);
    }

    public static String cpp_action_retstring(int code, String payload) {
        String answer;
        try {
            answer = answer(code, payload == null ? "" : payload);
        } catch (IOException e) {
            log("query " + code + " failed: " + e);
            answer = "";
        }
        noteAction(code);
        log("query " + code + " \"" + payload + "\" -> \"" + answer + "\"");
        return answer;
    }

    // ---- Reports to the native side ----

    /** Queues a report; it reaches the native side at the next {@link #deliverReports}. */
    public static void postReport(int result, String text, int type) {
        reports.add(new Object[] {result, text, type});
    }

    /** Delivers the queued reports in order. Frame thread only, between frames. */
    public static void deliverReports() {
        Object[] r;
        while ((r = reports.poll()) != null) {
            log("report result " + r[0] + " type " + r[2] + " \"" + r[1] + "\"");
            cppcallback((Integer) r[0], (String) r[1], (Integer) r[2]);
        }
    }

    // ---- This machine's behaviour ----

    private static void react(int code, String payload) {
        noteAction(code);
        if (code == 16 && exitAgreed) {
            // The exit request: this host has no dialog to ask, so it agrees at once.
            postReport(0, "", 16);
        }
    }

    private static String answer(int code, String payload) throws IOException {
        String fixed = setting("qx.answer." + code, null);
        if (fixed != null) return fixed;
        switch (code) {
            case 5: return folder(new File(albumRoot(), payload).getPath());
            case 18: return setting("qx.version", "1.0");
            case 28: return folderFiles(payload);
            case 32: return "0";
            case 33: return setting("qx.deviceType", "Linux host");
            case 40: return temporaryFolder();
            case 57: return setting("qx.bannerVisible", "N");
            case 78: return setting("qx.storeName", "GOOGLE_PLAY");
            case 79: return setting("qx.moreGameEnabled", "1");
            case 80: return Long.toString(uptimeMs.getAsLong());
            case 102: return setting("qx.bannerSize", "{0,0}");
            case 104: return setting("qx.wifi", "Y");
            case 106: return System.getProperty("os.name") + " " + System.getProperty("os.version");
            case 107: return setting("qx.deviceType", "Linux host");
            case 114: return payload;
            case 118: return "0";
            case 126: return setting("qx.channel", "google");
            default: return "";
        }
    }

    /** A real, writable folder ending in "/". */
    public static String temporaryFolder() throws IOException {
        String dir = setting("qx.tempDir", null);
        if (dir == null) {
            String name = "clinic-host-" + ProcessHandle.current().pid();
            dir = new File(System.getProperty("java.io.tmpdir"), name).getPath();
        }
        return folder(dir);
    }

    private static File albumRoot() throws IOException {
        String dir = setting("qx.albumDir", null);
        return dir != null ? new File(dir) : new File(temporaryFolder(), "album");
    }

    private static String folder(String path) throws IOException {
        Path p = Path.of(path).toAbsolutePath();
        Files.createDirectories(p);
        if (!Files.isWritable(p)) throw new IOException("not writable: " + p);
        String s = p.toString();
        return s.endsWith("/") ? s : s + "/";
    }

    // "folder|extension": the names of the folder's files that end with the extension, each
    // followed by "|".
    private static String folderFiles(String payload) {
        int bar = payload.indexOf('|');
        String folder = bar < 0 ? payload : payload.substring(0, bar);
        String extension = bar < 0 ? "" : payload.substring(bar + 1);
        File[] files = new File(folder).listFiles();
        if (files == null) return "";
        Arrays.sort(files);
        StringBuilder out = new StringBuilder();
        for (File f : files) {
            String name = f.getName();
            if (f.isFile() && !name.startsWith(".") && name.endsWith(extension)) out.append(name).append('|');
        }
        return out.toString();
    }

    private static void log(String line) {
        if (!quiet) System.out.println("QXUtils: " + line);
    }
}
