// What the page says where the lab's results would be, while its module
// comes, or when it cannot be had; and the lab's functions for a panel,
// with the saying.
export const lab_failed = "计算模块（typea-lab.js）未能载入，无法计算这部分结果：请检查网络后重新载入页面。对话不受影响。";
export const lab_slow = "计算模块正在载入……";

// The lab's functions for a panel (functions(): their promise, with
// functions.ready() when it is known whether that has settled): say(text)
// says lab_slow while they come, lab_failed when they cannot be had (then
// null).
export async function lab_for(functions, say) {
    if (functions.ready?.() === false) {
        say(lab_slow);
    }
    try {
        return await functions();
    } catch {
        say(lab_failed);
        return null;
    }
}
