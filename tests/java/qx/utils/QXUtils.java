package qx.utils;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Map;

/**
 * Stand-in for the app's bridge class in tests: records every request with its form, code, value
 * and payload, answers queries with what the test set, and sends reports to the native side when
 * the test asks. Tests drive it through JNI from the test thread.
 */
public final class QXUtils {
    private QXUtils() {}

    public static native void cppcallback(int result, String text, int type);

    private static final class Request {
        final String form;
        final int code;
        final int value;
        final String payload;

        Request(String form, int code, int value, String payload) {
            this.form = form;
            this.code = code;
            this.value = value;
            this.payload = payload;
        }
    }

    private static final class Report {
        final int result;
        final String text;
        final int type;

        Report(int result, String text, int type) {
            this.result = result;
            this.text = text;
            this.type = type;
        }
    }

    private static final ArrayList<Request> requests = new ArrayList<>();
    private static final Map<Integer, String> answers = new HashMap<>();
    private static final Map<Integer, Report> reportsDuring = new HashMap<>();
    private static int throwingCode = Integer.MIN_VALUE;
    private static boolean recording = true;

    // ---- The bridge's three methods ----

    public static void cpp_actionvoid(int code, String payload) {
        request("void", code, 0, payload);
    }

    public static void cpp_actionvoid_callback(int code, int value, String payload) {
        request("callback", code, value, payload);
    }

    public static String cpp_action_retstring(int code, String payload) {
        request("query", code, 0, payload);
        // A fresh object each time, as a real answer would be.
        String answer = answers.containsKey(code) ? answers.get(code) : "";
        return answer == null ? null : new String(answer);
    }

    private static void request(String form, int code, int value, String payload) {
        if (recording) requests.add(new Request(form, code, value, payload));
        if (code == throwingCode) throw new IllegalStateException("stand-in failure for action " + code);
        Report r = reportsDuring.get(code);
        if (r != null) cppcallback(r.result, r.text, r.type);
    }

    // ---- Test controls ----

    /** Loads the native library with this class's loader, so its natives bind by name. */
    public static void loadNativeLibrary(String path) {
        System.load(path);
    }

    public static void reset() {
        requests.clear();
        answers.clear();
        reportsDuring.clear();
        throwingCode = Integer.MIN_VALUE;
        recording = true;
    }

    /** The answer to query code; null answers null. */
    public static void setAnswer(int code, String answer) {
        answers.put(code, answer);
    }

    /** Requests with this code throw after being recorded. */
    public static void setThrowing(int code) {
        throwingCode = code;
    }

    /** While off, requests are answered but not recorded (long loops). */
    public static void setRecording(boolean on) {
        recording = on;
    }

    /** Requests with this code report back at once, inside the request. */
    public static void reportDuring(int code, int result, String text, int type) {
        reportsDuring.put(code, new Report(result, text, type));
    }

    /** A report from the Java side, now, on the calling thread. */
    public static void report(int result, String text, int type) {
        cppcallback(result, text, type);
    }

    public static int requestCount() {
        return requests.size();
    }

    public static String requestForm(int i) {
        return requests.get(i).form;
    }

    public static int requestCode(int i) {
        return requests.get(i).code;
    }

    public static int requestValue(int i) {
        return requests.get(i).value;
    }

    public static String requestPayload(int i) {
        return requests.get(i).payload;
    }

    /** Java's own view of a string: its UTF-16 length (to check what crossed the bridge). */
    public static int lengthOf(String s) {
        return s.length();
    }

    /** A string built on the Java side from UTF-16 code units. */
    public static String fromCodeUnits(int[] units) {
        StringBuilder b = new StringBuilder();
        for (int u : units) b.append((char) u);
        return b.toString();
    }
}
